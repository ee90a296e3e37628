/*
 * Turns mouse, keyboard and clipboard input on the calendar into changes of its appointments. A
 * press, key or paste becomes an EditOperation, the page is asked through askPermission, and only
 * then is the provider called to add, change or delete. After a write the control runs populate()
 * to read the shown days again, and a refusal is reported through failed(). Drags live in m_drag
 * from press to release, and the one text editor in m_editor from its opening until finishEditor.
 * Cut and copied items sit in a clipboard that belongs to no single control.
 */
#include "platform/calendarcontrol/CalendarControl.h"
#include "base/Operacion.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "base/Dialogs.h"
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

namespace calendarcontrol {

namespace {

// One item of the control's clipboard: a copy of what was cut or copied, and the start the
// operator had selected it at (for a series, the occurrence chosen), which a paste moves to the
// selected slot.
struct Recorte {
    EventPtr item;
    QDateTime ancla;
};

// The control's clipboard, shared by every control.
QList<Recorte>& clipboard() {
    // Built on the first call and kept until the program ends, so what was cut or copied survives
    // the control it came from.
    static QList<Recorte> items;
    return items;
}

// The bits add up: Shift with Ctrl gives 3, all three keys give 7.
int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// A new ordinary event with the item's contents (a copy never carries its series along).
EventPtr copyAsNew(const EventPtr& e) {
    EventPtr c = e->cloneEvent();
    if (c->recurrenceState() != RecurrenceNotRecurring) {
        // The times are read from the source before the recurrence is removed and written back
        // afterwards, so the copy of an occurrence stays at that occurrence's own time.
        const QDateTime s = e->startTime(), t = e->endTime();
        c->removeRecurrence();
        c->clearRemovedPatternId();
        c->setStartTime(s);
        c->setEndTime(t);
    }
    // Id 0 makes the copy a new event. The exception marks and the two recurrence properties go
    // too, or the copy would still carry traces of the series it was taken from.
    c->setId(0);
    c->setExceptionDeleted(false);
    c->setExceptionStartOrig(QDateTime());
    c->setExceptionEndOrig(QDateTime());
    c->customProperties().removeProperty(QStringLiteral("process_RecurrenceState"));
    c->customProperties().removeProperty(QStringLiteral("process_RecurrencePatternID"));
    return c;
}

// A new series with the master's contents, pattern and exceptions (none of them stored yet).
EventPtr copySeries(const EventPtr& master) {
    EventPtr c = master->cloneEvent();
    c->setId(0);
    c->customProperties().removeProperty(QStringLiteral("process_RecurrenceState"));
    c->customProperties().removeProperty(QStringLiteral("process_RecurrencePatternID"));
    // The pattern and its exceptions have ids of their own, so they are zeroed along with the
    // master's.
    if (PatternPtr p = c->recurrencePattern()) {
        p->setId(0);
        p->setMasterEventId(0);
        c->setRecurrencePatternId(0);
        for (const EventPtr& x : p->exceptions()) x->setId(0);
    }
    return c;
}

// The weekday bits moved by a number of days (Sunday 1 ... Saturday 64, Saturday wraps to Sunday).
int rotateMask(int mask, qint64 days) {
    // The % operator keeps the sign in C++, so 7 is added to bring the result into 0 to 6: for -1
    // day, -1 + 7 = 6, and turning six days forward equals one day back.
    const int d = int(((days % 7) + 7) % 7);
    const int m = mask & DayMask::AnyDay;
    // Bits pushed past Saturday return at the Sunday end. Saturday (64) moved one day: 64 << 1 =
    // 128 is masked away and 64 >> 6 = 1 is Sunday.
    return ((m << d) | (m >> (7 - d))) & DayMask::AnyDay;
}

bool singleDay(int mask) {
    // m & (m - 1) clears the lowest set bit, so zero is left only when there was one day. Monday
    // to Friday is 62, and 62 & 61 = 60, so it does not count as single.
    const int m = mask & DayMask::AnyDay;
    return m != 0 && (m & (m - 1)) == 0;
}

// Moves a series by a span: its range and time, the days its rule names, and each exception's
// original and own times, so every occurrence lands the same span later. The days of a monthly or
// yearly rule are taken from where the anchor occurrence lands.
void shiftSeries(const EventPtr& master, qint64 secs, const QDateTime& ancla, int scheduleId) {
    const PatternPtr p = master->recurrencePattern();
    if (!p) return;
    const QDateTime antes(p->startDate(), p->startTime());
    const QDateTime despues = antes.addSecs(secs);
    // Days are counted between calendar dates, not as secs / 86400: a series at 23:00 moved by two
    // hours lands on the next date, so dias is 1 and a weekly rule turns by one day.
    const qint64 dias = antes.date().daysTo(despues.date());
    // The anchor is the occurrence that was selected, which can be in another month than the start
    // of the series, so monthly and yearly rules take their day from here and not from despues.
    const QDate llegada = ancla.addSecs(secs).date();
    p->setStartDate(despues.date());
    p->setStartTime(despues.time());
    if (p->endMethod() == EndByDate && p->endDate().isValid()) p->setEndDate(p->endDate().addDays(dias));
    switch (p->recurrenceType()) {
    case RecurrenceWeekly: p->setDayMask(rotateMask(p->dayMask(), dias)); break;
    case RecurrenceMonthly: p->setDayOfMonth(llegada.day()); break;
    case RecurrenceYearly:
        p->setMonthOfYear(llegada.month());
        p->setDayOfMonth(llegada.day());
        break;
    case RecurrenceMonthNth:
    case RecurrenceYearNth:
        // Only a rule naming one weekday is turned. A set of days, as in "first working day",
        // keeps its meaning wherever the series lands.
        if (singleDay(p->dayMask())) p->setDayMask(rotateMask(p->dayMask(), dias));
        // The week of the month comes from the landing day: the 15th gives 14 / 7 + 1 = 3. Days 29
        // to 31 would give 5 and are held at 4, while a rule for the last week stays on the last.
        if (p->whichDay() != WhichLast) p->setWhichDay(qMin(4, (llegada.day() - 1) / 7 + 1));
        if (p->recurrenceType() == RecurrenceYearNth) p->setMonthOfYear(llegada.month());
        break;
    default: break;
    }
    // Both pairs of times must move: the original ones say which occurrence is replaced, the own
    // ones where it now takes place. Schedule 0 leaves the schedule as it was.
    for (const EventPtr& x : p->exceptions()) {
        x->setExceptionStartOrig(x->exceptionStartOrig().addSecs(secs));
        x->setExceptionEndOrig(x->exceptionEndOrig().addSecs(secs));
        x->setStartTime(x->startTime().addSecs(secs));
        x->setEndTime(x->endTime().addSecs(secs));
        if (scheduleId != 0) x->setScheduleId(scheduleId);
    }
    if (scheduleId != 0) master->setScheduleId(scheduleId);
    // Handed to the master last, when range, rule and exceptions have all been moved.
    master->updateRecurrence(p);
}

} // namespace

// ---------------------------------------------------------------- permissions and changes

bool CalendarControl::askPermission(EditOperation& op) {
    // The handler answers by writing through a pointer to this local, so it must run before emit
    // returns (a direct connection). With no handler the answer stays false and the operation goes
    // ahead.
    bool cancel = false;
    emit editOperationRequested(op, &cancel);
    return !cancel;
}

// The callers in this file run populate() first, so the message box appears over days already read
// again.
void CalendarControl::failed(int operation) {
    emit providerRequestFailed(operation);
    base::MsgBox(QStringLiteral("No se pudo guardar el cambio en la agenda. La cita queda como estaba."),
                 base::vb::Exclamation);
}

// Writes the finished drag and returns the provider's answer; reading the view again and reporting
// a refusal are left to mouseReleaseEvent.
bool CalendarControl::applyDrag(const Drag& d) {
    bool ok;
    const int res = d.newResource;
    const int schedule = scheduleOfResource(res);
    if (d.copy) {
        EventPtr c = copyAsNew(d.event);
        c->setStartTime(d.newStart);
        c->setEndTime(d.newEnd);
        if (schedule != 0) c->setScheduleId(schedule);
        ok = m_data->addEvent(c);
        if (ok) m_selected = {c};
    } else {
        EventPtr e = d.event;
        e->setStartTime(d.newStart);
        e->setEndTime(d.newEnd);
        // The schedule changes only when the item was dropped on another resource. Within the same
        // resource, which may show several schedules together, it keeps its own.
        if (schedule != 0 && d.newResource != d.pressHit.resource) e->setScheduleId(schedule);
        ok = m_data->changeEvent(e);
    }
    return ok;
}

void CalendarControl::deleteSelected() {
    if (m_selected.isEmpty()) return;
    EditOperation op;
    op.code = EditDeleteSelected;
    op.events = m_selected;
    // A list apart from op.events: the handler may rewrite this one, while op.events goes on
    // saying what was selected. The pointer is good only while the request is being answered.
    EventList objetivo = m_selected;
    op.target = &objetivo;
    if (!askPermission(op)) return;
    deleteSelectedItems(EditDeleteSelected, objetivo);
}

void CalendarControl::deleteSelectedItems(int opCode, const EventList& items) {
    bool ok = true;
    // deleteEvent stands before && so that it runs for each item; with ok first, one refusal would
    // skip the rest.
    for (const EventPtr& e : items) ok = m_data->deleteEvent(e) && ok;
    // The selection is emptied even after a refusal, before the days are read again.
    m_selected.clear();
    populate();
    if (!ok) failed(opCode);
    emit selectionChanged(SelectionEvents);
}

bool CalendarControl::canCutCopy() const { return !m_selected.isEmpty(); }

bool CalendarControl::selectionShown() const {
    // Only the start counts: a range that begins before the first shown day is not shown, even if
    // it reaches into the view.
    return m_selection.isValid() && m_days.contains(m_selection.begin.date());
}

bool CalendarControl::canPasteNow() const { return !clipboard().isEmpty() && selectionShown(); }

bool CalendarControl::copySelectedToClipboard(int opCode, EventList* objetivo) {
    if (!canCutCopy()) return false;
    EditOperation op;
    op.code = opCode;
    op.events = m_selected;
    EventList items = m_selected;
    op.target = &items;
    // Asked before the clipboard is emptied, so a refusal leaves the earlier contents ready to
    // paste.
    if (!askPermission(op)) return false;
    QList<Recorte>& clip = clipboard();
    clip.clear();
    if (opCode == EditCut) {
        // What is cut is what goes: a whole series (the page may have chosen it for an occurrence)
        // is kept as the series, anchored at the occurrence the operator had selected.
        for (const EventPtr& t : items) {
            if (t->recurrenceState() == RecurrenceMaster && t->recurrencePattern()) {
                // The first occurrence is the fallback anchor, used when no selected item belongs
                // to this series. For a daily series from the 1st with the occurrence of the 5th
                // selected, the loop replaces it with the 5th.
                QDateTime ancla = t->recurrencePattern()->firstOccurrenceStart();
                for (const EventPtr& e : m_selected) {
                    const EventPtr m = e->masterEvent();
                    // Ids are compared as well as pointers, since the master named by the page may
                    // be another object for the same event.
                    if (m && (m == t || m->id() == t->id())) {
                        ancla = e->startTime();
                        break;
                    }
                }
                clip << Recorte{copySeries(t), ancla.isValid() ? ancla : t->startTime()};
            } else {
                clip << Recorte{copyAsNew(t), t->startTime()};
            }
        }
    } else {
        // A copy takes the selected items themselves; the list the handler may have changed
        // matters only for a cut.
        for (const EventPtr& e : m_selected) clip << Recorte{copyAsNew(e), e->startTime()};
    }
    if (objetivo) *objetivo = items;
    return true;
}

void CalendarControl::doCopy() { copySelectedToClipboard(EditCopy); }

void CalendarControl::doCut() {
    EventList items;
    // Permission was already asked while filling the clipboard, and deleteSelectedItems does not
    // ask again. Nothing is removed unless the copies were made.
    if (copySelectedToClipboard(EditCut, &items)) deleteSelectedItems(EditCut, items);
}

void CalendarControl::doPaste() {
    if (!canPasteNow()) return;
    EditOperation op;
    op.code = EditPaste;
    op.selection = m_selection;
    if (!askPermission(op)) return;
    const QList<Recorte> clip = clipboard();
    // The first item's anchor lands on the selected slot and the others keep their distance from
    // it: items from 9:00 and 11:00 pasted at 14:00 start at 14:00 and 16:00.
    const QDateTime base0 = clip.first().ancla;
    bool ok = true;
    EventList added;
    for (const Recorte& r : clip) {
        const EventPtr& src = r.item;
        QDateTime s;
        // A whole-day selection has no useful time, so a timed item changes only its date: one
        // from 10:30 pasted on the 12th starts on the 12th at 10:30.
        if (m_selection.allDay && !src->isAllDayEvent())
            s = QDateTime(m_selection.begin.date().addDays(base0.date().daysTo(r.ancla.date())), r.ancla.time());
        else s = m_selection.begin.addSecs(base0.secsTo(r.ancla));
        EventPtr n;
        if (src->recurrenceState() == RecurrenceMaster && src->recurrencePattern()) {
            // A cut series comes back as the series, every occurrence moved as the anchor moved.
            n = copySeries(src);
            // The span runs from the anchor to its new place, not from the start of the series, so
            // the occurrence that was selected is the one that lands on the slot.
            shiftSeries(n, r.ancla.secsTo(s), r.ancla, m_selection.scheduleId);
        } else {
            n = copyAsNew(src);
            const qint64 dur = src->startTime().secsTo(src->endTime());
            n->setStartTime(s);
            n->setEndTime(s.addSecs(dur));
            if (m_selection.scheduleId != 0) n->setScheduleId(m_selection.scheduleId);
        }
        // A refused item does not stop the others; one message at the end covers them.
        if (m_data->addEvent(n)) added << n;
        else ok = false;
    }
    populate();
    if (!ok) failed(EditPaste);
}

// ---------------------------------------------------------------- in-place editing

void CalendarControl::startInPlaceCreate(const QString& firstText) {
    if (!m_options.inplaceCreateEvent || !selectionShown()) return;
    EditOperation op;
    op.code = EditInPlaceCreate;
    op.selection = m_selection;
    if (!askPermission(op)) return;
    // Where the new item will be: the selection's cells.
    QRect r;
    const Selection s = m_selection;
    switch (m_viewType) {
    case MonthView:
    case WeekView: {
        const QVector<MonthCell>& cells = m_viewType == MonthView ? m_monthLayout.cells : m_weekLayout.cells;
        for (const MonthCell& c : cells)
            if (c.date == s.begin.date())
                r = QRect(c.rect.left() + 2, c.header.bottom() + 2, c.rect.width() - 4, metrics().barHeight);
        break;
    }
    case TimelineView: r = QRect(m_timelineLayout.body.left(), m_timelineLayout.body.top(), 200, metrics().barHeight); break;
    default:
        for (const DayColumn& c : m_dayLayout.columns) {
            if (c.date != s.begin.date()) continue;
            if (s.allDay) r = QRect(c.x + 2, c.allDay.top() + 2, c.width - 4, metrics().barHeight);
            else {
                // From layout to widget coordinates: add the top of the viewport and take off the
                // scroll. Content at 480 with the viewport at 60 and a scroll of 300 is drawn at
                // 240.
                const int y1 = m_dayLayout.contentYOf(s.begin.time()) + m_dayLayout.viewport.top() - dayViewScroll();
                // A selection up to midnight ends at 00:00 of the next date, which contentYOf
                // would place by its time alone, at the start of the day. The bottom of the
                // content is used instead.
                const int y2 = s.end.date() > s.begin.date()
                                   ? m_dayLayout.contentHeight + m_dayLayout.viewport.top() - dayViewScroll()
                                   : m_dayLayout.contentYOf(s.end.time()) + m_dayLayout.viewport.top() - dayViewScroll();
                r = QRect(c.x + 2, y1, c.width - 10, qMax(metrics().barHeight, y2 - y1));
            }
            break;
        }
        break;
    }
    // No branch found a place for the selected day, so the editor goes to the corner of the view.
    if (r.isNull()) r = QRect(viewArea().topLeft() + QPoint(4, 4), QSize(200, metrics().barHeight));
    m_editEvent.reset();
    // Kept apart from m_selection, which can change before the text is committed; finishEditor
    // creates the event from this copy.
    m_editSelection = s;
    if (m_editor) m_editor->deleteLater();
    m_editor = new QLineEdit(this);
    m_editor->setFrame(true);
    m_editor->setGeometry(r.left(), r.top(), r.width(), qMin(r.height(), metrics().barHeight + 4));
    // The key that opened the editor is its first text, so the typed character is not lost.
    m_editor->setText(firstText);
    // Return commits through its signal; Escape and loss of focus arrive through eventFilter.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { finishEditor(true); });
    m_editor->show();
    m_editor->setFocus();
}

void CalendarControl::startSubjectEdit(const EventPtr& e, int opCode) {
    if (!e) return;
    EditOperation op;
    op.code = opCode;
    op.events = {e};
    if (!askPermission(op)) return;
    QRect r = itemRect(e);
    // An item without a rectangle in the view has nowhere to put the editor.
    if (r.isNull()) return;
    // An event here makes finishEditor change that event's subject; an empty pointer makes it
    // create a new one.
    m_editEvent = e;
    if (m_editor) m_editor->deleteLater();
    m_editor = new QLineEdit(this);
    m_editor->setGeometry(r.left(), r.top(), qMax(80, r.width()), metrics().barHeight + 4);
    m_editor->setText(e->subject());
    m_editor->selectAll();
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { finishEditor(true); });
    m_editor->show();
    m_editor->setFocus();
}

void CalendarControl::finishEditor(bool accept) {
    if (!m_editor) return;
    const QString text = m_editor->text();
    QLineEdit* ed = m_editor;
    // Cleared before hiding, because hide() and setFocus() take the focus from the editor, and
    // eventFilter would otherwise see an open editor and commit a second time.
    m_editor = nullptr;
    ed->hide();
    ed->deleteLater();
    setFocus();
    const EventPtr e = m_editEvent;
    m_editEvent.reset();
    if (!accept) return;
    if (e) {
        // Unchanged text causes no write. A blank text is accepted here, as the new subject, but
        // creates nothing below.
        if (text == e->subject()) return;
        e->setSubject(text);
        const bool ok = m_data->changeEvent(e);
        populate();
        if (!ok) failed(EditSubjectByF2);
        return;
    }
    if (text.trimmed().isEmpty()) return;
    EventPtr n = m_data->createNewEvent();
    n->setSubject(text);
    n->setStartTime(m_editSelection.begin);
    n->setEndTime(m_editSelection.end);
    n->setAllDayEvent(m_editSelection.allDay);
    n->setBusyStatus(m_editSelection.allDay ? BusyFree : BusyBusy);
    n->setScheduleId(m_editSelection.scheduleId);
    const bool ok = m_data->addEvent(n);
    populate();
    if (!ok) {
        failed(EditInPlaceCreate);
        return;
    }
    // The item selected is the one from the freshly loaded model, found by id, not the object that
    // was handed to the provider.
    for (const EventPtr& x : m_model.items(0))
        if (x->id() == n->id()) {
            m_selected = {x};
            break;
        }
    emit selectionChanged(SelectionEvents);
}

// ---------------------------------------------------------------- events

bool CalendarControl::event(QEvent* ev) {
    if (ev->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(ev);
        if (!m_toolTips) {
            QToolTip::hideText();
            ev->ignore();
            return true;
        }
        const HitTestInfo h = hitTestAt(he->pos());
        QString text;
        if (h.event) text = eventToolTip(h.event);
        else if (m_options.addNewTooltipEnabled && m_selection.isValid() && h.time.isValid() &&
                 h.time >= m_selection.begin && h.time < m_selection.end)
            text = m_options.addNewTooltipText;
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(he->globalPos(), text, this);
        return true;
    }
    if (ev->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(ev);
        m_lastMouse = ce->pos();
        emit contextMenuRequested(ce->pos().x(), ce->pos().y());
        return true;
    }
    // Accepting this makes Qt deliver the key as ordinary typing instead of firing a shortcut
    // bound to it while the editor is open.
    if (ev->type() == QEvent::ShortcutOverride && m_editor) {
        ev->accept();
        return true;
    }
    return QWidget::event(ev);
}

bool CalendarControl::eventFilter(QObject* watched, QEvent* ev) {
    if (m_editor && watched == m_editor) {
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
            finishEditor(false);
            return true;
        }
        if (ev->type() == QEvent::FocusOut) {
            // The commit is a write: it waits for any operation running now to end.
            base::Operacion::AlTerminar(
                [this] {
                    // Checked again when it runs: by then the editor may have been closed, or have
                    // the focus back, and then there is nothing to commit.
                    if (m_editor && !m_editor->hasFocus()) finishEditor(true);
                },
                this);
        }
    }
    return QWidget::eventFilter(watched, ev);
}

void CalendarControl::mousePressEvent(QMouseEvent* me) {
    setFocus();
    const QPoint pos = me->position().toPoint();
    m_lastMouse = pos;
    emit mouseDown(buttonCode(me->button()), shiftState(me->modifiers()), pos.x(), pos.y());
    // Committed before the hit test, since a commit can read the days again and move what lies
    // under the pointer.
    if (m_editor) finishEditor(true);
    const HitTestInfo h = hitTestAt(pos);
    if (h.hitCode == Hit::CaptionPrev) {
        goNext(-1);
        return;
    }
    if (h.hitCode == Hit::CaptionNext) {
        goNext(1);
        return;
    }
    if (h.hitCode == Hit::CaptionBar || h.hitCode == Hit::None) return;

    if (h.event) {
        const bool wasSelected = isSelected(h.event);
        if (me->modifiers() & Qt::ControlModifier && me->button() == Qt::LeftButton) {
            EventList l = m_selected;
            if (wasSelected) {
                // Backwards, so that removing an entry does not shift those still to be visited.
                for (int i = l.size() - 1; i >= 0; --i)
                    if (l[i]->isSameItem(*h.event)) l.removeAt(i);
            } else {
                l << h.event;
            }
            setSelectedEvents(l);
        } else if (!wasSelected) {
            setSelectedEvents({h.event});
        }
        if (me->button() != Qt::LeftButton) return;
        // Only a candidate: it counts as a drag once mouseMoveEvent sets started. The new times
        // begin equal to the old, so a release without change writes nothing.
        m_drag = std::make_unique<Drag>();
        m_drag->kind = (h.hitCode & Hit::EventResizeBegin) ? Drag::ResizeBegin
                       : (h.hitCode & Hit::EventResizeEnd) ? Drag::ResizeEnd
                                                           : Drag::Move;
        m_drag->press = pos;
        m_drag->pressHit = h;
        m_drag->event = h.event;
        m_drag->origStart = m_drag->newStart = h.event->startTime();
        m_drag->origEnd = m_drag->newEnd = h.event->endTime();
        m_drag->newResource = h.resource;
        m_drag->wasSelected = wasSelected;
        return;
    }
    if (h.hitCode == Hit::DayViewTimeScale || (h.hitCode & Hit::MoreEvents)) {
        if (h.hitCode & Hit::MoreEvents) { // the "more" mark opens the day
            m_viewType = DayView;
            showDayInternal(h.day, true);
            emit viewChanged();
        }
        return;
    }
    // A time or day: a new selection, or an extended one with Shift.
    if (!h.time.isValid()) return;
    Selection s;
    s.scheduleId = h.scheduleId;
    s.allDay = h.allDay || m_viewType == MonthView || m_viewType == WeekView;
    if (s.allDay) {
        s.begin = QDateTime(h.day, QTime(0, 0));
        s.end = s.begin.addDays(1);
    } else {
        s.begin = h.time;
        s.end = h.time.addSecs(m_timeScale * 60);
    }
    const bool inside =
        m_selection.isValid() && s.begin >= m_selection.begin && s.end <= m_selection.end && s.allDay == m_selection.allDay;
    if (me->button() != Qt::LeftButton && inside) return; // a right click keeps the selection it falls in
    if ((me->modifiers() & Qt::ShiftModifier) && m_selection.isValid() && s.allDay == m_selection.allDay) {
        // Shift joins both ranges and never shrinks them: 9:00 to 9:30 extended by a press on
        // 11:00, with slots of 30 minutes, becomes 9:00 to 11:30.
        s.begin = qMin(s.begin, m_selection.begin);
        s.end = qMax(s.end, m_selection.end);
    }
    if (!m_selected.isEmpty()) setSelectedEvents({});
    setSelectionInternal(s);
    if (me->button() == Qt::LeftButton) {
        m_drag = std::make_unique<Drag>();
        m_drag->kind = Drag::Select;
        m_drag->press = pos;
        m_drag->pressHit = h;
    }
}

void CalendarControl::mouseMoveEvent(QMouseEvent* me) {
    const QPoint pos = me->position().toPoint();
    m_lastMouse = pos;
    if (!m_drag) {
        const HitTestInfo h = hitTestAt(pos);
        setCursor((h.hitCode & (Hit::EventResizeBegin | Hit::EventResizeEnd)) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    Drag& d = *m_drag;
    // Shorter movements still count as a click. Once started, the drag goes on even if the pointer
    // returns to where it was pressed.
    if (!d.started && (pos - d.press).manhattanLength() < QApplication::startDragDistance()) return;
    d.started = true;
    HitTestInfo h = hitTestAt(pos);
    if (d.kind == Drag::Select) {
        if (!h.time.isValid() || h.resource != d.pressHit.resource) return;
        Selection s = m_selection;
        const HitTestInfo& a = d.pressHit;
        if (s.allDay) {
            const QDate d1 = qMin(a.day, h.day), d2 = qMax(a.day, h.day);
            s.begin = QDateTime(d1, QTime(0, 0));
            s.end = QDateTime(d2.addDays(1), QTime(0, 0));
        } else if (h.hitCode & Hit::DayViewCell) {
            // Measured from the pressed slot, so it works in both directions: pressed at 10:00 and
            // dragged up to 9:00 with 30-minute slots, the range is 9:00 to 10:30.
            const QDateTime t1 = qMin(a.time, h.time), t2 = qMax(a.time, h.time);
            s.begin = t1;
            s.end = t2.addSecs(m_timeScale * 60);
        }
        // No notification on each move; mouseReleaseEvent sends a single one at the end.
        setSelectionInternal(s, false);
        return;
    }
    // Moving or resizing: the new times follow the pointer in slots (day view) or days.
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    QDateTime pressT = d.pressHit.time, nowT = h.time;
    if (m_viewType == TimelineView) {
        const qint64 step = 30 * 60;
        nowT = m_timelineLayout.timeAt(pos.x());
        pressT = m_timelineLayout.timeAt(d.press.x());
        // Half-hour steps, with the division cutting toward zero: 50 minutes move the item by 30,
        // and -50 by -30.
        const qint64 delta = (pressT.secsTo(nowT) / step) * step;
        nowT = pressT.addSecs(delta);
    }
    if (!nowT.isValid() || !pressT.isValid()) return;
    if (dayLike && (h.hitCode & Hit::DayViewAllDayArea) != (d.pressHit.hitCode & Hit::DayViewAllDayArea)) {
        // Between the all-day area and the grid only the day changes.
        nowT = QDateTime(h.day, pressT.time());
    }
    const qint64 delta = pressT.secsTo(nowT);
    const qint64 slot = qint64(m_timeScale) * 60;
    switch (d.kind) {
    case Drag::Move:
        // Both ends move by the same span, so the length stays. An item from 9:00 to 11:00 held at
        // 10:00 and taken to 11:30 becomes 10:30 to 12:30.
        d.newStart = d.origStart.addSecs(delta);
        d.newEnd = d.origEnd.addSecs(delta);
        break;
    case Drag::ResizeBegin:
        // The start stops one slot before the end, so the item cannot shrink to nothing or turn
        // over.
        d.newStart = qMin(nowT, d.origEnd.addSecs(-slot));
        d.newEnd = d.origEnd;
        break;
    case Drag::ResizeEnd:
        // nowT is the start of the slot under the pointer, so one slot is added to include it; the
        // end stays at least one slot after the start.
        d.newEnd = qMax(nowT.addSecs(slot), d.origStart.addSecs(slot));
        d.newStart = d.origStart;
        break;
    default: break;
    }
    d.newResource = h.time.isValid() ? h.resource : d.pressHit.resource;
    d.copy = (me->modifiers() & Qt::ControlModifier) && d.kind == Drag::Move;
    update();
}

void CalendarControl::mouseReleaseEvent(QMouseEvent* me) {
    const QPoint pos = me->position().toPoint();
    m_lastMouse = pos;
    // Taken out of the member first, so handlers and message boxes that run from here find no drag
    // in progress.
    std::unique_ptr<Drag> d = std::move(m_drag);
    if (d && d->kind == Drag::Select && d->started) emit selectionChanged(SelectionDays);
    if (d && d->kind != Drag::Select) {
        if (d->started &&
            (d->newStart != d->origStart || d->newEnd != d->origEnd || d->newResource != d->pressHit.resource)) {
            // Ctrl pressed after the last movement still turns the drag into a copy.
            d->copy = d->copy || (me->modifiers() & Qt::ControlModifier);
            EditOperation op;
            op.code = d->copy                        ? EditDragCopy
                      : d->kind == Drag::Move        ? EditDragMove
                      : d->kind == Drag::ResizeBegin ? EditResizeBegin
                                                     : EditResizeEnd;
            op.events = {d->event};
            if (askPermission(op)) {
                const bool ok = applyDrag(*d);
                populate();
                if (!ok) failed(op.code);
                else if (d->kind != Drag::Move && m_options.editSubjectAfterResize && !d->copy)
                    for (const EventPtr& e : m_model.items(0))
                        if (e->isSameItem(*d->event)) {
                            startSubjectEdit(e, EditSubjectAfterResize);
                            break;
                        }
            }
            update();
        } else if (!d->started && d->wasSelected && m_options.editSubjectByMouseClick && me->button() == Qt::LeftButton &&
                   m_selected.size() == 1) {
            startSubjectEdit(d->event, EditSubjectByMouseClick);
        }
    }
    emit mouseUp(buttonCode(me->button()), shiftState(me->modifiers()), pos.x(), pos.y());
}

void CalendarControl::mouseDoubleClickEvent(QMouseEvent* me) {
    // dblClick carries no position, so the page can find the item through the hit test at the last
    // mouse position.
    m_lastMouse = me->position().toPoint();
    m_drag.reset();
    const HitTestInfo h = hitTestAt(m_lastMouse);
    if (h.hitCode & (Hit::CaptionBar | Hit::CaptionPrev | Hit::CaptionNext)) return;
    emit dblClick();
}

void CalendarControl::wheelEvent(QWheelEvent* we) {
    // A wheel notch is 120 units; smaller deltas give 0 steps and do nothing.
    const int steps = we->angleDelta().y() / 120;
    if (steps == 0) return;
    if (m_viewType == DayView || m_viewType == WorkWeekView) {
        if (m_dayVScroll) m_vscroll->setValue(m_vscroll->value() - steps * 3 * m_dayLayout.slotHeight);
    } else if (m_viewType == MonthView) {
        if (m_monthVScroll) {
            // The anchor and the shown days move by the same whole weeks, so the month view keeps
            // its number of days and its first weekday.
            m_anchor = m_anchor.addDays(-steps * 7);
            QList<QDate> days;
            for (const QDate& d : m_days) days << d.addDays(-steps * 7);
            setShownDays(days);
        }
    } else if (m_weekVScroll) {
        goNext(-steps);
    }
}

void CalendarControl::keyPressEvent(QKeyEvent* ke) {
    if (m_editor) return;
    const bool ctrl = ke->modifiers() & Qt::ControlModifier;
    switch (ke->key()) {
    case Qt::Key_Escape:
        if (m_drag) {
            // The item has not been touched yet, since a drag is written only on release, so
            // dropping it is enough to cancel.
            m_drag.reset();
            update();
        }
        return;
    case Qt::Key_Delete: deleteSelected(); return;
    case Qt::Key_F2:
        if (m_options.editSubjectByF2 && m_selected.size() == 1) startSubjectEdit(m_selected.first(), EditSubjectByF2);
        return;
    case Qt::Key_PageUp: goNext(-1); return;
    case Qt::Key_PageDown: goNext(1); return;
    case Qt::Key_C:
        // Without Ctrl the letter leaves the switch and is treated as typing below.
        if (ctrl) {
            doCopy();
            return;
        }
        break;
    case Qt::Key_X:
        if (ctrl) {
            doCut();
            return;
        }
        break;
    case Qt::Key_V:
        if (ctrl) {
            doPaste();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!m_selection.isValid()) return;
        Selection s = m_selection;
        const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
        const int dir = (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Left) ? -1 : 1;
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && dayLike && !s.allDay) {
            // Moving shrinks the selection to one slot: from 9:00 to 11:00 with 30-minute slots,
            // Down gives 9:30 to 10:00.
            s.begin = s.begin.addSecs(dir * m_timeScale * 60);
            s.end = s.begin.addSecs(m_timeScale * 60);
        } else {
            const int days = (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) ? 7 : 1;
            s.begin = s.begin.addDays(dir * days);
            s.end = s.allDay ? s.begin.addDays(1) : s.begin.addSecs(m_timeScale * 60);
        }
        // The day is brought into view before it is selected. The items are then cleared silently,
        // and the selection that follows sends the notification.
        if (!m_days.contains(s.begin.date())) showDayInternal(s.begin.date(), false);
        setSelectedEvents({}, false);
        setSelectionInternal(s);
        return;
    }
    default: break;
    }
    const QString text = ke->text();
    // Typing creates an event only when no item is selected; other keys go on to the base class.
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint() && m_selected.isEmpty()) {
        startInPlaceCreate(text);
        return;
    }
    QWidget::keyPressEvent(ke);
}

} // namespace calendarcontrol
