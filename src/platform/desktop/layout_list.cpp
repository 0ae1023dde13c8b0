/*
 * Turns a list of named values into bytes and back, and applies a decoded list to a QObject's
 * properties. Each entry is a name, a space, then a value: one byte for a boolean, four big-endian
 * bytes for an integer, three bytes of red, green and blue for a colour, or a four-byte length and
 * UTF-8 for text. The bytes carry no types, so decoding asks a callback for each name's type.
 */
#include "platform/desktop/layout_list.h"

#include <QMetaProperty>
#include <QObject>
#include <QVariant>

namespace platform::layout {

namespace {

void putInt(QByteArray& out, int32_t v)
{
    // Big-endian with the sign kept in two's complement: -2 goes out as FF FF FF FE.
    const auto u = uint32_t(v);
    out.append(char(u >> 24)).append(char(u >> 16)).append(char(u >> 8)).append(char(u));
}

int32_t getInt(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]));
}

bool isNameByte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

QByteArray encode(const std::vector<Entry>& entries)
{
    QByteArray out;
    for (const Entry& e : entries) {
        // decode accepts only ASCII letters, digits and underscores in a name, so only such names
        // read back.
        out.append(e.name).append(' ');
        if (const bool* b = std::get_if<bool>(&e.value)) {
            out.append(char(*b ? 1 : 0));
        } else if (const int32_t* i = std::get_if<int32_t>(&e.value)) {
            putInt(out, *i);
        } else if (const QColor* c = std::get_if<QColor>(&e.value)) {
            // Alpha is not stored, so a decoded colour is always opaque.
            out.append(char(c->red())).append(char(c->green())).append(char(c->blue()));
        } else {
            const QByteArray utf8 = std::get<QString>(e.value).toUtf8();
            // The length counts UTF-8 bytes, not characters: "é" is written as 00 00 00 02 C3 A9.
            putInt(out, int32_t(utf8.size()));
            out.append(utf8);
        }
    }
    return out;
}

std::optional<std::vector<Entry>> decode(const QByteArray& list, const TypeOf& typeOf)
{
    std::vector<Entry> entries;
    const char* data = list.constData();
    const qsizetype size = list.size();
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype start = pos;
        while (pos < size && isNameByte(data[pos]))
            ++pos;
        // A name must be nonempty and followed by a space. Running out of bytes anywhere inside an
        // entry rejects the whole list.
        if (pos == start || pos >= size || data[pos] != ' ')
            return std::nullopt;
        const QByteArray name(data + start, pos - start);
        ++pos; // the space
        const std::optional<Type> type = typeOf(name);
        // One unknown name rejects the whole list.
        if (!type)
            return std::nullopt;
        const qsizetype left = size - pos;
        switch (*type) {
        case Type::Boolean:
            if (left < 1)
                return std::nullopt;
            entries.push_back({name, data[pos] != 0});
            pos += 1;
            break;
        case Type::Integer:
            if (left < 4)
                return std::nullopt;
            entries.push_back({name, getInt(data + pos)});
            pos += 4;
            break;
        case Type::Color:
            if (left < 3)
                return std::nullopt;
            entries.push_back({name, QColor(uchar(data[pos]), uchar(data[pos + 1]), uchar(data[pos + 2]))});
            pos += 3;
            break;
        case Type::String: {
            if (left < 4)
                return std::nullopt;
            const int32_t count = getInt(data + pos);
            // A negative count, or one running past the end, is rejected before any read.
            // Comparing against left - 4 avoids overflowing pos + count.
            if (count < 0 || count > left - 4)
                return std::nullopt;
            entries.push_back({name, QString::fromUtf8(data + pos + 4, count)});
            pos += 4 + count;
            break;
        }
        }
    }
    return entries;
}

std::optional<Type> propertyType(const QObject* target, const QByteArray& name)
{
    if (!target)
        return std::nullopt;
    const QMetaObject* meta = target->metaObject();
    const int index = meta->indexOfProperty(name.constData());
    if (index < 0)
        return std::nullopt;
    // Only these four property types can be encoded; a property of any other type makes the list
    // undecodable.
    switch (meta->property(index).metaType().id()) {
    case QMetaType::Bool:
        return Type::Boolean;
    case QMetaType::Int:
        return Type::Integer;
    case QMetaType::QColor:
        return Type::Color;
    case QMetaType::QString:
        return Type::String;
    default:
        return std::nullopt;
    }
}

bool apply(QObject* target, const QByteArray& list)
{
    // The whole list is decoded before any property is set, so a malformed list changes nothing.
    const auto entries = decode(list, [target](const QByteArray& name) { return propertyType(target, name); });
    if (!entries)
        return false;
    for (const Entry& e : *entries) {
        QVariant v;
        std::visit([&v](const auto& x) { v = QVariant::fromValue(x); }, e.value);
        target->setProperty(e.name.constData(), v);
    }
    return true;
}

} // namespace platform::layout
