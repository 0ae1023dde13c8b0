#pragma once
// The four registered file types. On Linux a file's type comes from its name's extension
// (letter case ignored); there are no creator codes.

#include <QString>
#include <QStringList>

#include <vector>

namespace myFileTypes {

struct FileType {
    QString Name;       // "image/jpeg"
    QString Extensions; // ".jfif;.jpe;.jpeg;.jpg"
    QString MacType;    // "JPEG"
    QString MacCreator; // "prvw"

    QStringList extensionList() const; // without dots, lower case
    // True when the file's name ends in one of the extensions, letter case ignored.
    bool matches(const QString& fileName) const;
    // The file dialog filter, e.g. "image/jpeg (*.jfif *.jpe *.jpeg *.jpg)".
    QString dialogFilter() const;
};

// Creates and registers the four types once (start-up); later calls change nothing.
void _Initialize();
// The registered types in registration order; empty before _Initialize.
const std::vector<FileType>& registered();

const FileType& BinXkin();
const FileType& ImageJpeg();
const FileType& ImagePng();

// The Mac file type of a file from the registered types by extension ("bxki" for a cartridge),
// empty when no registered type matches.
QString macTypeOf(const QString& fileName);

} // namespace myFileTypes
