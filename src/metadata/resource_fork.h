#pragma once
// The Mac OS resource fork of a file, as Linux keeps it: an AppleDouble companion "._name" in the
// same folder, whose resource-fork entry holds the fork with its resource map.

#include <QByteArray>
#include <QString>

#include <optional>

namespace metadata {

// The path of the AppleDouble companion of a file ("/a/b/._photo.jpg" for "/a/b/photo.jpg").
QString appleDoublePath(const QString& filePath);

// The data of the resource of the given four-byte type and id in the file's resource fork;
// nothing when the file has no fork or the fork holds no such resource. Every offset and count
// of the companion is checked against it, so a damaged one reads as "no fork".
std::optional<QByteArray> readResource(const QString& filePath, const QByteArray& type, int id);

} // namespace metadata
