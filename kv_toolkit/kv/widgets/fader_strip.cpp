#include "kv/widgets/fader_strip.h"

#include "kv/widgets/gui_resources.h"

#include <QHash>

namespace kv {

QImage shared_strip(const QString& path) {
    if (path.isEmpty()) return QImage();
    static QHash<QString, QImage> decoded;
    const auto found = decoded.constFind(path);
    if (found != decoded.constEnd()) return *found;
    init_gui_resources();
    QImage image(path);
    if (image.isNull()) return image;
    // Drawing converts a straight-alpha source on every paint; convert once.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    decoded.insert(path, image);
    return image;
}

}  // namespace kv
