/*
 * Turns an errno value into readable text by opening a locale object of its own, fetching the
 * message in it, decoding that to UTF-16 and trimming the end. The program's global locale is
 * neither needed nor changed.
 */
#include "unicode/SysError.h"

#include <QByteArray>

#include <clocale>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace namido {
namespace {

// The text in the locale's own character set, as UTF-16.
QString DecodeLocaleText(const char* text, const char* codeset) {
    if (!codeset || qstrcmp(codeset, "UTF-8") == 0 || qstrcmp(codeset, "ANSI_X3.4-1968") == 0)
        return QString::fromUtf8(text);
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == iconv_t(-1))
        return QString::fromUtf8(text);
    QByteArray input(text);
    // A character takes at most 4 bytes in UTF-8, so 10 input bytes get room for 44.
    QByteArray output(input.size() * 4 + 4, '\0');
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const bool ok = iconv(cd, &in, &inLeft, &out, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return QString::fromUtf8(text);
    // iconv leaves the unused room in outLeft: of 44 bytes with 30 left, 14 are text.
    output.truncate(output.size() - qsizetype(outLeft));
    return QString::fromUtf8(output);
}

QString LocalizedErrorText(int errorCode) {
    // LC_MESSAGES chooses the language and LC_CTYPE the character set reported by CODESET. If the
    // environment names a locale that is not installed, "C" is tried next, then the bare number is
    // returned.
    locale_t user = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "", locale_t(nullptr));
    if (user == locale_t(nullptr))
        user = newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "C", locale_t(nullptr));
    if (user == locale_t(nullptr))
        return QString::number(errorCode);
    // Decoded into a string of its own before the locale is freed, since the message may belong to
    // it.
    const QString text =
        DecodeLocaleText(strerror_l(errorCode, user), nl_langinfo_l(CODESET, user));
    freelocale(user);
    return text;
}

} // namespace

QString SysErrorMessage(int errorCode) {
    QString text = LocalizedErrorText(errorCode);
    while (!text.isEmpty() && (text.back().unicode() <= 0x20 || text.back() == QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace namido
