#include "playback/console_line.h"

#include <QList>

#include <cstdio>

QString debugQuoted(const QString &message)
{
    QString out;
    out.reserve(message.size() + 2);
    out += QLatin1Char('"');
    const QList<uint> codePoints = message.toUcs4();
    for (uint c : codePoints) {
        switch (c) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case 0: out += QStringLiteral("\\0"); break;
        default:
            if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
                out += QStringLiteral("\\u{%1}").arg(c, 0, 16);
            else
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        }
    }
    out += QLatin1Char('"');
    return out;
}

void writeConsoleLine(const QString &message)
{
    const QByteArray line = debugQuoted(message).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}
