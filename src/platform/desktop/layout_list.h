#pragma once
// Layout property lists: the design data every window and control takes its first settings from.
// A list is a run of entries with nothing between them: the property's name in ASCII, one space
// byte, then the value encoded by the declared type of that property on the target:
//   Boolean  1 byte (00 / 01)
//   Integer  4 bytes, big-endian two's complement
//   Color    3 bytes, red green blue
//   String   4-byte big-endian byte count, then the UTF-8 bytes
// The reader takes each value's type from the target, never from the list.

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QObject;

namespace platform::layout {

enum class Type { Boolean, Integer, Color, String };

using Value = std::variant<bool, int32_t, QColor, QString>;

struct Entry {
    QByteArray name;
    Value value;
};

QByteArray encode(const std::vector<Entry>& entries);

// Declared type of a property on the target, or nothing when the target has no such property.
using TypeOf = std::function<std::optional<Type>(const QByteArray& name)>;

// The entries of a list, or nothing when it is malformed or names a property the target lacks.
std::optional<std::vector<Entry>> decode(const QByteArray& list, const TypeOf& typeOf);

// The declared type of a property of a QObject (its Q_PROPERTY: bool, int, QColor, QString).
std::optional<Type> propertyType(const QObject* target, const QByteArray& name);

// Sets each named property of the target in list order. False, with nothing set, when the list
// cannot be decoded against the target.
bool apply(QObject* target, const QByteArray& list);

} // namespace platform::layout
