#pragma once
// The pictures of the news page and editor: the desktop theme's or the program's own, else the
// style's standard picture; the priority pictures are drawn.
#include <QIcon>
#include <QStyle>

namespace news {

QIcon IconoNovedades(const QString& nombre, QStyle::StandardPixmap estandar);
// Priority 1 "Alta" to 4 "Finalizada": a coloured disc (red, amber, blue, green).
QIcon IconoPrioridad(int prioridad);

} // namespace news
