// Real photos from many cameras, checked against an independent reader's view of them, and the
// damaged files that broke other readers.

#include "metadata/exif_info.h"
#include "metadata/exif_read.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTest>

namespace {

QString corpusDir()
{
    // Built from the KELVARA_SOURCE_DIR definition; cleanPath folds away the ".." step.
    return QDir::cleanPath(QStringLiteral(KELVARA_SOURCE_DIR "/../shared/corpus/exif"));
}

// Files where our rules give another answer than the reference, and why.
struct Expected {
    // The text the dictionary's Error key must hold for this file.
    const char* error;
    // Shown as the failure message when the error differs.
    const char* why;
    bool orientationQueried = false; // the orientation query still answers IFD0's orientation
};

const QHash<QString, Expected>& exceptions()
{
    // The table is built once on first call and shared by every row; keys are paths relative to
    // corpusDir, as in the first column of reference.tsv.
    static const char* noBlock = "no TIFF block anywhere in the first 65536 bytes";
    static const char* noExifDirectory =
        "IFD0 without an EXIF sub-directory: its values are dropped, but its orientation still turns the photo";
    static const QHash<QString, Expected> table = {
        {"jpg/exif-org/olympus-d320l.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/exif-org/sony-powershota5.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image00971.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image01088.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image01137.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image01551.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image01713.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image01980.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/invalid/image02206.jpg", {"File does not contain EXIF info", noBlock}},
        {"jpg/orientation/landscape_1.jpg", {"File does not contain EXIF info", noExifDirectory, true}},
        {"jpg/orientation/portrait_1.jpg", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/Arbitro.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/BSG1.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/DudleyLeavittUtah.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/Jobagent.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/Picoawards.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/Rudless.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"tiff/Tless0.tiff", {"File does not contain EXIF info", noExifDirectory, true}},
        {"jpg/tests/87_OSError.jpg",
         {"File does not contain EXIF info",
          "the big-endian signature of the maker note's own TIFF header (byte 934) wins over the real "
          "little-endian header at byte 12; that header's IFD0 holds no EXIF pointer"}},
    };
    return table;
}

QString orientationText(const QString& code)
{
    // A dash in the reference means no orientation and maps to an empty string. Any other code is
    // turned into text by the reader's own function, so the rows check the code that was read, not
    // the wording.
    return code == QLatin1String("-") ? QString() : EXIFInfo::EXIFOrientation(code.toInt());
}

QString referenceText(const QString& field)
{
    return field == QLatin1String("-") ? QString() : field;
}

} // namespace

class TestExifCorpus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void reference_data();
    void reference();
    void everyFileEnds_data();
    void everyFileEnds();
};

void TestExifCorpus::initTestCase()
{
    // Skipping in initTestCase skips every test function, so a tree without the corpus passes
    // rather than fails.
    if (!QFileInfo::exists(corpusDir() + "/reference.tsv"))
        QSKIP("the EXIF sample photos are not beside this tree");
}

void TestExifCorpus::reference_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("model");

    QFile tsv(corpusDir() + "/reference.tsv");
    QVERIFY(tsv.open(QIODevice::ReadOnly | QIODevice::Text));
    tsv.readLine(); // header
    int rows = 0;
    while (!tsv.atEnd()) {
        // chopped(1) drops the line end. Columns 0, 1, 4 and 5 are the path, orientation code,
        // make and model; lines with fewer than six fields are ignored.
        const QStringList f = QString::fromUtf8(tsv.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (f.size() < 6)
            continue;
        QTest::newRow(qPrintable(f[0])) << f[0] << orientationText(f[1]) << referenceText(f[4]) << referenceText(f[5]);
        ++rows;
    }
    // Keeps a truncated or misread table from passing with only a few rows.
    QVERIFY(rows > 70);
}

void TestExifCorpus::reference()
{
    QFETCH(QString, path);
    QFETCH(QString, orientation);
    QFETCH(QString, make);
    QFETCH(QString, model);

    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(corpusDir() + "/" + path);
    const auto exception = exceptions().constFind(path);
    if (exception != exceptions().cend()) {
        // Listed files must fail with exactly the recorded error.
        QVERIFY2(d.value({"Error"}).toString() == QLatin1String(exception->error), exception->why);
        // The orientation query still answers for files whose IFD0 turns the photo, and is empty
        // for the others.
        QCOMPARE(ExifRead::GetEXIFInfo(corpusDir() + "/" + path),
                 exception->orientationQueried ? orientation : QString());
        return;
    }
    // Every other file must read without error and match the reference on orientation, make and
    // model.
    QVERIFY2(!d.contains({"Error"}), qPrintable(d.value({"Error"}).toString()));
    QCOMPARE(d.value({"Orientation"}).toString(), orientation);
    QCOMPARE(d.value({"Manufacturer"}).toString(), make);
    QCOMPARE(d.value({"Model"}).toString(), model);
}

void TestExifCorpus::everyFileEnds_data()
{
    QTest::addColumn<QString>("path");
    // Takes every file in the two damaged-file folders, whether or not reference.tsv lists it; row
    // names are file names only.
    for (const char* folder : {"jpg/invalid", "jpg/tests"}) {
        QDirIterator it(corpusDir() + "/" + folder, QDir::Files);
        while (it.hasNext()) {
            const QString p = it.next();
            QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
        }
    }
}

void TestExifCorpus::everyFileEnds()
{
    QFETCH(QString, path);
    const EXIFInfo::Dictionary d = EXIFInfo::EXIFInfo(path);
    // It is enough for the read to return. An error result carries one entry more than a normal
    // one, 35 against 34, and its text must be one of the two known messages.
    if (d.contains({"Error"})) {
        QCOMPARE(d.size(), qsizetype(35));
        const QString e = d.value({"Error"}).toString();
        QVERIFY2(e == "File does not contain EXIF info" || e == "Error reading EXIF info", qPrintable(e));
    } else {
        QCOMPARE(d.size(), qsizetype(34));
    }
}

// Runs without a GUI application; the moc include is needed because the Q_OBJECT class is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestExifCorpus)
#include "test_exif_corpus.moc"
