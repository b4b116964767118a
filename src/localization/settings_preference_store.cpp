#include "localization/settings_preference_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <cerrno>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The file's bytes, or none when it is not a regular file or is larger than the limit.
std::optional<QByteArray> readSmallFile(const QString &path)
{
    // Non-blocking, so that a FIFO planted at the path cannot hang start-up.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // One byte past the limit tells an oversized file from one that is exactly at it.
        QByteArray data(SettingsPreferenceStore::maxFileSize + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (filled < data.size()) {
            const ssize_t n = ::read(fd, data.data() + filled, size_t(data.size() - filled));
            if (n < 0 && errno == EINTR)
                continue;
            failed = n < 0;
            if (n <= 0)
                break;
            filled += n;
        }
        data.truncate(filled);
        if (!failed && data.size() <= SettingsPreferenceStore::maxFileSize)
            result = std::move(data);
    }
    ::close(fd);
    return result;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// QSettings writes unusual key characters as %XX or %UXXXX and '/' as '\'.
QString unescapedKey(QStringView key)
{
    QString result;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key[i];
        if (c == u'\\') {
            result += u'/';
            continue;
        }
        if (c == u'%') {
            const bool wide = i + 1 < key.size() && key[i + 1] == u'U';
            const qsizetype digits = wide ? 4 : 2;
            const qsizetype from = i + (wide ? 2 : 1);
            if (from + digits <= key.size()) {
                int value = 0;
                bool ok = true;
                for (qsizetype d = 0; d < digits && ok; ++d) {
                    const int h = hexDigit(key[from + d]);
                    ok = h >= 0;
                    value = value * 16 + h;
                }
                if (ok) {
                    result += QChar(char16_t(value));
                    i = from + digits - 1;
                    continue;
                }
            }
        }
        result += c;
    }
    return result;
}

// One INI value as QSettings reads it back, when it is a single text: quotes, backslash
// escapes, an unquoted ';' starting a comment, and the "@" forms of other types. A list (an
// unquoted comma) or a value of another type gives none.
std::optional<QString> textValue(QStringView raw)
{
    QString text;
    bool quoted = false;
    qsizetype pendingSpace = -1; // unquoted blanks are kept only between other characters
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (!quoted && (c == u' ' || c == u'\t')) {
            if (!text.isEmpty())
                pendingSpace = text.size();
            continue;
        }
        if (!quoted && c == u';')
            break;
        if (!quoted && c == u',')
            return std::nullopt;
        if (pendingSpace >= 0) {
            text += u' ';
            pendingSpace = -1;
        }
        if (c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (c != u'\\' || i + 1 >= raw.size()) {
            text += c;
            continue;
        }
        const QChar e = raw[++i];
        switch (e.unicode()) {
        case 'a': text += u'\a'; break;
        case 'b': text += u'\b'; break;
        case 'f': text += u'\f'; break;
        case 'n': text += u'\n'; break;
        case 'r': text += u'\r'; break;
        case 't': text += u'\t'; break;
        case 'v': text += u'\v'; break;
        case 'x': {
            int value = 0;
            while (i + 1 < raw.size() && hexDigit(raw[i + 1]) >= 0)
                value = value * 16 + hexDigit(raw[++i]);
            text += QChar(char16_t(value));
            break;
        }
        default:
            if (e >= u'0' && e <= u'7') {
                int value = e.unicode() - '0';
                while (i + 1 < raw.size() && raw[i + 1] >= u'0' && raw[i + 1] <= u'7')
                    value = value * 8 + (raw[++i].unicode() - '0');
                text += QChar(char16_t(value));
            } else {
                text += e; // \" \' \\ \? and anything unknown stand for themselves
            }
        }
    }
    if (text.startsWith(u'@')) {
        if (text.startsWith(QStringLiteral("@@")))
            return text.mid(1);
        if (text.startsWith(QStringLiteral("@String(")) && text.endsWith(u')'))
            return text.mid(8, text.size() - 9);
        // @ByteArray(, @Variant(, @Rect( and the rest are other types.
        static const char *const typed[] = {"@ByteArray(", "@Variant(", "@Rect(", "@Size(",
                                            "@Point(", "@DateTime(", "@Invalid()"};
        for (const char *prefix : typed) {
            if (text.startsWith(QLatin1String(prefix)))
                return std::nullopt;
        }
    }
    return text;
}

// The key's value in the file's top-level group (keys before any section and in [General]),
// or none when it is missing, not a single text, or the file is not well formed; the last of
// repeated entries counts.
std::optional<QString> iniTextValue(const QByteArray &data, const QString &key)
{
    const QString decoded = QString::fromUtf8(data);
    QStringView content = decoded;
    if (content.startsWith(QChar(0xFEFF)))
        content = content.mid(1);

    std::optional<QString> found;
    bool topLevel = true;
    qsizetype pos = 0;
    while (pos <= content.size()) {
        qsizetype end = pos;
        while (end < content.size() && content[end] != u'\n' && content[end] != u'\r')
            ++end;
        const QStringView line = content.mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            if (close < 0)
                return std::nullopt;
            topLevel = unescapedKey(line.mid(1, close - 1).trimmed()) == QStringLiteral("General");
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            return std::nullopt;
        if (topLevel && unescapedKey(line.left(equals).trimmed()) == key)
            found = textValue(line.mid(equals + 1));
    }
    return found;
}
} // namespace

SettingsPreferenceStore::SettingsPreferenceStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString SettingsPreferenceStore::defaultFilePath()
{
    // The XDG base directory rules say a relative value is invalid and must be ignored.
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/solvane/solvane.conf");
}

QString SettingsPreferenceStore::stringValue(const QString &key) const
{
    // Parsed here rather than by QSettings: QSettings keeps parsed files in a process-wide cache
    // that it re-reads only when the size or the millisecond timestamp changed, reads a file
    // whole whatever its size, and takes a leading byte order mark for part of the first line.
    const std::optional<QByteArray> data = readSmallFile(m_filePath);
    if (!data)
        return {};
    return iniTextValue(*data, key).value_or(QString());
}

void SettingsPreferenceStore::setStringValue(const QString &key, const QString &text)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    settings.setValue(key, text);
    settings.sync();
}
