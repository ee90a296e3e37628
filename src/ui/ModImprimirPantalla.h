#pragma once
// Printing two picture boxes side by side on one page: the first is rendered with its child
// controls (the legend of a chart, whose labels are children), the second from the picture it holds
// (the chart). The second goes at x = the first's width + 100 twips, at the same y.
//
// Failures never reach the caller: the operator sees the reason in a box titled "Printer Error!",
// and the print job is always ended or abandoned.
class QPrinter;
class QWidget;

namespace ui {

// x and y in twips; printer nullptr: the current printer. Answers whether the page was printed.
bool ImprimirPictureBox(QWidget* primera, QWidget* segunda, double x, double y, QPrinter* printer = nullptr);

} // namespace ui
