#pragma once
// Text and number rules shared by every subsystem: text comparisons ignore letter case, a real
// number becomes an integer by truncation toward zero, and a text that does not begin with a
// number reads as 0. Header-only and QtCore-only so the metadata reader can use it too.

#include <QMap>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {

inline bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline bool containsText(const QString& haystack, const QString& needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// int(x): truncation toward zero, saturated at the 32-bit range instead of overflowing.
inline int32_t truncToInt(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (x <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::trunc(x));
}

// Val(text): the number a text begins with (leading blanks skipped, optional sign, digits,
// optional fraction and exponent); 0 when it begins with none.
inline double val(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const int start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        int j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && text[j].isDigit()) {
            while (j < n && text[j].isDigit())
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// Key wrapper for dictionaries whose keys ignore letter case; the original spelling is kept.
struct CaseInsensitiveKey {
    QString text;
    friend bool operator<(const CaseInsensitiveKey& a, const CaseInsensitiveKey& b)
    {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    }
    friend bool operator==(const CaseInsensitiveKey& a, const CaseInsensitiveKey& b)
    {
        return sameText(a.text, b.text);
    }
};

template <typename T> using CaseInsensitiveMap = QMap<CaseInsensitiveKey, T>;

} // namespace platform
