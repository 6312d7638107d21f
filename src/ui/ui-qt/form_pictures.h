// The pictures the forms name (Picture::picture, Button::picture), drawn by
// the renderer itself at the size of their control: no image files are
// shipped with the libraries. A picture button shows its caption inside its
// picture.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <string>

namespace ui::qt {

// The picture of that name at that size, or a null pixmap for a name the
// renderer does not draw (the caller then shows a stock icon).
QPixmap form_picture(const std::string& name, QSize size, const QString& caption,
                     const QFont& font);

}  // namespace ui::qt
