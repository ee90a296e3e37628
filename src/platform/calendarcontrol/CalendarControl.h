#pragma once
// The calendar control of the AGENDA page: day, work-week, week, month and timeline views over the
// appointments its data provider hands it, with selection, hit testing, in-place creation and
// editing, drag to move, copy and resize, cut/copy/paste, reminders, printing, and the
// notifications the page answers (permission of edit operations, texts, cell colours, icons).
//
// The control keeps no appointments: it reads the shown days from its DataProvider (which routes
// "Provider=Custom;" connections to the program's provider), lays the view out once per data or
// size change, and hands every change back to the provider.
#include "platform/calendarcontrol/CalendarModel.h"
#include "platform/calendarcontrol/CalendarOptions.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Layout.h"
#include "platform/calendarcontrol/Reminders.h"
#include "platform/calendarcontrol/Theme.h"
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class QScrollBar;
class QPrinter;
class QPagedPaintDevice;

namespace calendarcontrol {

class CalendarControl;

// The selected time range of the active view.
struct Selection {
    QDateTime begin;
    QDateTime end;
    bool allDay = false;
    int scheduleId = 0;
    bool isValid() const { return begin.isValid() && end.isValid(); }
};

// What lies under a point of the control.
struct HitTestInfo {
    int hitCode = Hit::None;
    int viewType = DayView;
    QDate day;
    QDateTime time; // the slot's start in the day view; the day's start elsewhere
    bool allDay = false;
    int resource = 0;
    int scheduleId = 0;
    EventPtr event; // the item under the point, when there is one
};

// An operation the page may forbid before the control does it.
struct EditOperation {
    int code = 0; // EditOperationCode
    EventList events; // the items concerned (empty for in-place creation and paste)
    Selection selection; // the selection, for in-place creation and paste
    // Deletion and cut: the items the control then removes, `events` to begin with; the handler
    // may name others (the series' master for an occurrence the operator wants gone as a series).
    EventList* target = nullptr;
};

// A time cell of the day view about to be drawn; the page may change its background.
struct DayViewCell {
    QDateTime beginTime;
    bool allDayArea = false;
    int resource = 0;
    QColor background;
};

// What an item-text request is about.
struct ItemTextContext {
    EventPtr event;
    QDate day;
};

// Page header and footer of the printout: three texts each (left, centre, right).
struct PrintOptions {
    QString headerLeft, headerCenter, headerRight;
    QString footerLeft, footerCenter, footerRight;
    bool printWorkHoursOnly = true;
};

class ActiveView {
public:
    explicit ActiveView(CalendarControl* c) : m_c(c) {}
    int viewType() const;
    int dayCount() const;
    QDate day(int index) const; // from 0
    QList<QDate> days() const;
    Selection selection() const;
    void setSelection(const QDateTime& begin, const QDateTime& end, bool allDay, int scheduleId = 0);
    EventList selectedEvents() const;
    void selectEvent(const EventPtr& e, bool addToSelection = false);
    void unselectAll();
    // The item under the point, or under the last mouse position.
    HitTestInfo hitTest(const QPoint& p) const;
    HitTestInfo hitTest() const;
    bool canCut() const;
    bool canCopy() const;
    bool canPaste() const;
    void cut();
    void copy();
    void paste();
    // Shows the day (the range of the view that holds it); select also selects the day, or, when
    // the view leaves that day out (a non-work day in the work week), clears the selection.
    void showDay(const QDate& date, bool select = true);

private:
    CalendarControl* m_c;
};

class CalendarControl : public QWidget {
    Q_OBJECT
public:
    explicit CalendarControl(QWidget* parent = nullptr);
    ~CalendarControl() override;

    // --- data ---
    DataProvider* dataProvider() { return m_data; }
    // Sets the provider object for "Provider=Custom;" connection texts.
    void setCustomProvider(CustomProvider* provider) { m_data->setCustomProvider(provider); }
    // Reads the shown days again and lays the view out.
    void populate();
    void refreshView() { populate(); }
    void redrawView();

    // Several agendas side by side: each resource a group of columns in the day views (the other
    // views show them together). Empty: one group showing every schedule of the data provider.
    void setResources(const QList<ResourceView>& resources);
    QList<ResourceView> resources() const;

    // --- views ---
    int viewType() const { return m_viewType; }
    // Writing the view type, even unchanged, lays the view out again.
    void setViewType(int type);
    ActiveView& activeView() { return m_activeView; }
    const ActiveView& activeView() const { return m_activeView; }
    CalendarOptions& options() { return m_options; }
    const CalendarOptions& options() const { return m_options; }
    int timeScale() const { return m_timeScale; } // minutes per slot of the day view
    void setTimeScale(int minutes);
    int monthWeeksCount() const { return m_weeksCount; }
    void setMonthWeeksCount(int weeks);
    bool dayViewVScroll() const { return m_dayVScroll; }
    void setDayViewVScroll(bool on);
    bool dayViewHScroll() const { return m_dayHScroll; }
    void setDayViewHScroll(bool on) { m_dayHScroll = on; }
    bool weekViewVScroll() const { return m_weekVScroll; }
    void setWeekViewVScroll(bool on) { m_weekVScroll = on; }
    bool monthViewVScroll() const { return m_monthVScroll; }
    void setMonthViewVScroll(bool on) { m_monthVScroll = on; }
    // Minutes the second time scale of the day view runs ahead of the first on `day` (the
    // additional zone's offset less the own zone's, daylight time as each zone applies it).
    int timeScale2Offset(const QDate& day) const;
    // Scrolls the day view so that the time shows at the top.
    void scrollDayViewTo(const QTime& t);
    void goNext(int steps = 1); // the next day, week or month of the view

    // --- look ---
    int paintTheme() const { return m_paintTheme; }
    void setPaintTheme(int theme);
    int theme2007Variant() const { return m_variant2007; }
    void setTheme2007Variant(int variant);
    // The style resource of the Office 2007 theme: a name holding "Black" or "Silver" picks that
    // variant, anything else (or empty) the blue one.
    void setThemeResourceFile(const QString& file);
    bool showCaptionBar() const { return m_captionBar; }
    void setShowCaptionBar(bool on);
    bool isRightToLeft() const { return m_rtl; }
    void setRightToLeft(bool on);
    bool isMarkupEnabled() const { return m_markup; }
    void setMarkupEnabled(bool on);
    bool toolTipsEnabled() const { return m_toolTips; }
    void setToolTipsEnabled(bool on) { m_toolTips = on; }
    // Whether the day view leaves out an item that a later one paints over whole (the same box; on by
    // default). Off, every item is painted: what the screen shows is the same, which is how it is checked.
    void setSkipCoveredItems(bool on) {
        m_skipCovered = on;
        update();
    }
    int askItemTextFlags() const { return m_askItemText; }
    void setAskItemTextFlags(int flags) {
        m_askItemText = flags;
        update();
    }
    void setAskItemTextFlag(int flag, bool on);
    int customDrawFlags() const { return m_customDraw; }
    void setCustomDrawFlags(int flags) { m_customDraw = flags; }
    // Pictures for the custom icon numbers events carry.
    void setCustomIcon(int id, const QPixmap& picture);
    void removeAllCustomIcons();
    const Theme& theme() const { return m_theme; }

    // --- reminders ---
    bool remindersEnabled() const { return m_reminders->isEnabled(); }
    void enableReminders(bool on) { m_reminders->setEnabled(on); }
    RemindersManager& reminders() { return *m_reminders; }

    // --- printing ---
    PrintOptions& printOptions() { return m_print; }
    void setPrintPreviewTitle(const QString& title) { m_previewTitle = title; }
    // Draws the printout of the active view (header, view, footer) on one page.
    void renderPrintPage(QPainter& painter, const QRect& page);
    // Prints to a paint device (a QPrinter or a PDF writer).
    bool printTo(QPagedPaintDevice* device);
    // Asks for a printer and prints; flags 1 prints on the default printer without asking.
    bool printCalendar(int flags = 0);
    void printPreview(bool modal = true, int x = 200, int y = 200, int width = 800, int height = 600);
    void pageSetup();

    // --- layouts, for tests and for the date picker ---
    const DayViewLayout& dayLayout() const { return m_dayLayout; }
    const MonthViewLayout& monthLayout() const { return m_monthLayout; }
    const WeekViewLayout& weekLayout() const { return m_weekLayout; }
    const TimelineLayout& timelineLayout() const { return m_timelineLayout; }
    const CalendarModel& model() const { return m_model; }
    int dayViewScroll() const;
    // Widget rectangle of an item in the view, or an empty one.
    QRect itemRect(const EventPtr& e) const;
    // The text the control shows for an event's tooltip.
    QString eventToolTip(const EventPtr& e) const;
    QSize sizeHint() const override { return QSize(800, 600); }

signals:
    void dblClick();
    void contextMenuRequested(int x, int y);
    void viewChanged(); // the shown days changed
    void populated(); // every shown day read again from the data provider
    void selectionChanged(int kind);
    void mouseDown(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void editOperationRequested(const calendarcontrol::EditOperation& op, bool* cancel);
    void beforeDrawDayViewCell(calendarcontrol::DayViewCell* cell);
    void remindersNotification(int action, calendarcontrol::ReminderPtr reminder);
    void prePopulateDay(const QDate& day, calendarcontrol::EventList* events);
    void itemTextRequested(int kind, QString* text, const calendarcontrol::ItemTextContext& ctx, int number);
    // A change the control made (drag, paste, delete, in-place edit) that the provider refused.
    void providerRequestFailed(int operation);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    bool event(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* ev) override;

private:
    friend class ActiveView;
    // A press on an item or a time that may become a drag.
    struct Drag {
        enum Kind { Select, Move, ResizeBegin, ResizeEnd };
        Kind kind = Select;
        QPoint press;
        HitTestInfo pressHit;
        EventPtr event;
        QDateTime origStart, origEnd;
        QDateTime newStart, newEnd;
        int newResource = 0;
        bool started = false;
        bool copy = false;
        bool wasSelected = false;
    };

    // state
    void setShownDays(const QList<QDate>& days, bool notify = true);
    QList<QDate> daysForView(const QDate& anchor) const;
    QDate monthFirstShown(const QDate& anchor) const;
    QDate weekStart(const QDate& d) const;
    void loadModel();
    static QList<quint64> generationsOf(const QList<ResourceView>& views);
    void relayout();
    QRect viewArea() const;
    QRect captionRect() const;
    LayoutMetrics metrics() const;
    QList<ResourceView> effectiveResources(bool merged) const;
    // The names over the day view's groups of columns (none with a single group).
    QStringList resourceHeaderNames() const;
    void updateScrollBar();
    void setSelectionInternal(const Selection& s, bool notify = true);
    void setSelectedEvents(const EventList& l, bool notify = true);
    bool isSelected(const EventPtr& e) const;
    int scheduleOfResource(int resource) const;

    // interaction
    HitTestInfo hitTestAt(const QPoint& p) const;
    bool askPermission(EditOperation& op);
    bool applyDrag(const Drag& d);
    void startInPlaceCreate(const QString& firstText);
    void startSubjectEdit(const EventPtr& e, int opCode);
    void finishEditor(bool accept);
    void deleteSelected();
    // Hands the items to the provider for deletion (the page has said yes and named them) and
    // clears the selected items.
    void deleteSelectedItems(int opCode, const EventList& items);
    // True when the time selection lies on a day the view shows.
    bool selectionShown() const;
    bool canCutCopy() const;
    bool canPasteNow() const;
    // Asks the page, then puts copies of the selected items on the clipboard.
    // With `objetivo`, the items the operation then removes (as the permission handler named them).
    bool copySelectedToClipboard(int opCode, EventList* objetivo = nullptr);
    void doCopy();
    void doCut();
    void doPaste();
    void showDayInternal(const QDate& d, bool select);
    QString itemText(int kind, const QString& text, const EventPtr& e, const QDate& day, int number) const;
    void failed(int operation);

    // painting
    void paintCaption(QPainter& p, const QRect& r);
    void paintDay(QPainter& p, const DayViewLayout& L, int scrollY, bool printing);
    void paintMonth(QPainter& p, const MonthViewLayout& L);
    void paintWeek(QPainter& p, const WeekViewLayout& L);
    void paintTimeline(QPainter& p, const TimelineLayout& L, bool printing = false);
    void paintItem(QPainter& p, const ItemBox& box, bool timed, bool compact);
    void paintHeader(QPainter& p, const QRect& r, const QString& text, bool today);
    void paintIcons(QPainter& p, const EventPtr& e, QRect& textRect);
    QColor labelColor(const EventPtr& e) const;
    QString dayHeaderText(const QDate& d, int width, const QFontMetrics& fm, int kind) const;

    DataProvider* m_data;
    RemindersManager* m_reminders;
    CalendarOptions m_options;
    CalendarModel m_model;
    QList<ResourceView> m_modelViews; // the resource views the model was loaded for
    QList<quint64> m_modelGenerations; // and their providers' generations then
    ActiveView m_activeView{this};
    QList<ResourceView> m_resources;
    int m_viewType = DayView;
    QDate m_anchor;
    QList<QDate> m_days;
    Selection m_selection;
    EventList m_selected;
    int m_timeScale = 30;
    int m_weeksCount = 6;
    bool m_dayVScroll = true, m_dayHScroll = true, m_weekVScroll = true, m_monthVScroll = true;
    int m_paintTheme = ThemeOffice2007;
    int m_variant2007 = Theme2007Blue;
    Theme m_theme;
    bool m_captionBar = true;
    bool m_rtl = false;
    bool m_markup = false;
    bool m_toolTips = true;
    bool m_skipCovered = true;
    int m_askItemText = 0;
    int m_customDraw = 0;
    QHash<int, QPixmap> m_icons;
    PrintOptions m_print;
    QString m_previewTitle;
    std::unique_ptr<QPrinter> m_printer;

    DayViewLayout m_dayLayout;
    MonthViewLayout m_monthLayout;
    WeekViewLayout m_weekLayout;
    TimelineLayout m_timelineLayout;
    bool m_modelLoaded = false;
    QScrollBar* m_vscroll;
    QPoint m_lastMouse;
    std::unique_ptr<Drag> m_drag;
    QPointer<QLineEdit> m_editor;
    EventPtr m_editEvent; // the event whose subject is edited (none: in-place creation)
    Selection m_editSelection;
    bool m_populateQueued = false;
};

} // namespace calendarcontrol
