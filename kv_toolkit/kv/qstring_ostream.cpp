/*
 * Streams a QString as its raw UTF-8 bytes, without a terminator.
 */
#include "kv/qstring_ostream.h"

#include <QByteArray>

std::ostream& operator<<(std::ostream& stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return stream.write(bytes.constData(), bytes.size());
}
