/*
 * Registers the module's packaged icon fonts with Qt's font database. Each attempt runs once per
 * process through a function-local static whose result is cached, failures included. On Windows
 * each WOFF file is first rebuilt into a plain sfnt font in memory; elsewhere Qt is given the file
 * directly. ensureLoaded goes through ensureFilledLoaded, so the filled font is never loaded
 * twice.
 */
#include "widgets/icon_fonts.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QFontDatabase>

#ifdef Q_OS_WIN
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#endif

namespace {
Q_LOGGING_CATEGORY(lcFonts, "quillmar.fonts")

#ifdef Q_OS_WIN
// The Windows font engine takes no WOFF, only the plain font inside it: each table, zlib-compressed
// in WOFF, goes back into an ordinary sfnt file. Empty when the data is no valid WOFF.
QByteArray sfntFromWoff(const QByteArray &woff)
{
    const auto at32 = [&woff](qsizetype offset) { return qFromBigEndian<quint32>(woff.constData() + offset); };
    const auto at16 = [&woff](qsizetype offset) { return qFromBigEndian<quint16>(woff.constData() + offset); };
    constexpr qsizetype kHeader = 44;
    constexpr qsizetype kEntry = 20;
    if (woff.size() < kHeader || at32(0) != 0x774F4646) // "wOFF"
        return {};
    // The table count sits at byte 12; the directory of kEntry-byte entries, right after kHeader,
    // must fit inside the data.
    const quint16 tables = at16(12);
    if (tables == 0 || woff.size() < kHeader + tables * kEntry)
        return {};
    quint16 power = 1;
    quint16 log2 = 0;
    // power becomes the largest power of two not above the count: 10 tables give power 8 and log2
    // 3, hence 128 and 32 in the sfnt header's search fields.
    while (power * 2 <= tables) {
        power *= 2;
        ++log2;
    }
    QByteArray sfnt(12 + 16 * tables, '\0');
    char *head = sfnt.data();
    qToBigEndian<quint32>(at32(4), head);
    qToBigEndian<quint16>(tables, head + 4);
    qToBigEndian<quint16>(quint16(power * 16), head + 6);
    qToBigEndian<quint16>(log2, head + 8);
    qToBigEndian<quint16>(quint16(tables * 16 - power * 16), head + 10);
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype entry = kHeader + i * kEntry;
        const quint32 offset = at32(entry + 4);
        const quint32 compressed = at32(entry + 8);
        const quint32 original = at32(entry + 12);
        // A table whose stored bytes run past the data, or that claims to shrink when unpacked,
        // makes the whole font invalid.
        if (qsizetype(offset) + qsizetype(compressed) > woff.size() || compressed > original)
            return {};
        QByteArray table = woff.mid(offset, compressed);
        // Equal sizes mean the table was stored uncompressed, so it is copied as is.
        if (compressed < original) {
            // qUncompress wants the expected size in front, big-endian.
            QByteArray framed(4, '\0');
            qToBigEndian<quint32>(original, framed.data());
            table = qUncompress(framed + table);
            if (table.size() != qsizetype(original))
                return {};
        }
        char *record = sfnt.data() + 12 + 16 * i;
        qToBigEndian<quint32>(at32(entry), record);
        qToBigEndian<quint32>(at32(entry + 16), record + 4);
        // Each table's offset is where it is appended, which is the sfnt's size at that moment.
        qToBigEndian<quint32>(quint32(sfnt.size()), record + 8);
        qToBigEndian<quint32>(original, record + 12);
        sfnt.append(table);
        // Pads to a multiple of four so the next table starts aligned: 205 bytes get 3 zeros.
        sfnt.append(QByteArray((4 - sfnt.size() % 4) % 4, '\0'));
    }
    return sfnt;
}
#endif

bool load(const char *file)
{
#ifdef Q_OS_WIN
    QFile font(QString::fromLatin1(file));
    // An invalid WOFF yields an empty array, which the font database rejects, so control falls
    // through to the warning.
    if (font.open(QIODevice::ReadOnly) && QFontDatabase::addApplicationFontFromData(sfntFromWoff(font.readAll())) >= 0)
        return true;
#else
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) >= 0)
        return true;
#endif
    qCWarning(lcFonts) << "cannot load the icon font" << file;
    return false;
}

} // namespace

bool IconFonts::ensureFilledLoaded()
{
    static const bool loaded = load(":/quillmar/fonts/material-icons.woff");
    return loaded;
}

bool IconFonts::ensureLoaded()
{
    const bool filled = ensureFilledLoaded();
    static const bool others = [] {
        // Both are tried, whatever becomes of the first.
        const bool outlined = load(":/quillmar/fonts/material-icons-outlined.woff");
        const bool round = load(":/quillmar/fonts/material-icons-round.woff");
        return outlined && round;
    }();
    return filled && others;
}
