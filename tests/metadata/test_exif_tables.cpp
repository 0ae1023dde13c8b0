// The EXIF code tables, row by row, with the codes around them that must stay unnamed.

#include "metadata/exif_tables.h"

#include <QTest>

#include <functional>

using CodeTable = std::function<QString(int32_t)>;
// Registering the std::function type lets QTest keep a table function in a data column.
// QTest::addColumn<CodeTable> and QFETCH need it.
Q_DECLARE_METATYPE(CodeTable)

class TestExifTables : public QObject {
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void versions_data();
    void versions();
};

// Builds one row for each (table, code) pair, labelled like "flash 5". Rows with empty text are
// codes just outside, between or below the named ones. A table that gives a name to a code it
// shouldn't fails one of those rows.
void TestExifTables::codes_data()
{
    QTest::addColumn<CodeTable>("table");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // Groups a label used in the row names, the function under test and its expected code-to-text
    // pairs.
    struct Table {
        const char* name;
        CodeTable fn;
        QList<QPair<int, QString>> rows;
    };
    const QList<Table> tables = {
        {"orientation",
         EXIFInfo::EXIFOrientation,
         {{1, "Top left"},
          {2, "Top right"},
          {3, "Bottom right"},
          {4, "Bottom left"},
          {5, "Left top"},
          {6, "Right top"},
          {7, "Right bottom"},
          {8, "Left bottom"},
          {0, ""},
          {9, ""},
          {-1, ""}}},
        {"resolution unit", EXIFInfo::EXIFResUnit, {{1, ""}, {2, "Inch"}, {3, "Centimeter"}, {4, ""}, {0, ""}}},
        {"CCD resolution unit", EXIFInfo::EXIFCCDResUnit, {{1, ""}, {2, "Inch"}, {3, "Centimeter"}, {4, ""}, {0, ""}}},
        {"exposure program",
         EXIFInfo::EXIFExProgram,
         {{1, "Manual control"},
          {2, "Program normal"},
          {3, "Aperture priority"},
          {4, "Shutter priority"},
          {5, "Program creative"},
          {6, "Program action"},
          {7, "Portrait mode"},
          {8, "Landscape mode"},
          {0, ""},
          {9, ""}}},
        {"metering mode",
         EXIFInfo::EXIFMeteringMode,
         {{0, ""},
          {1, "Average"},
          {2, "Center weighted average"},
          {3, "spot"},
          {4, "Multi-spot"},
          {5, "Multi-segment"},
          {6, "Partial"},
          {255, "Other"},
          {7, ""},
          {254, ""}}},
        {"light source",
         EXIFInfo::EXIFLightSource,
         {{0, ""},
          {1, "Daylight"},
          {2, "Fluorescent"},
          {3, "Tungsten"},
          {10, "Flash"},
          {17, "Standard light A"},
          {18, "Standard light B"},
          {19, "Standard light C"},
          {20, "D55"},
          {21, "D65"},
          {22, "D75"},
          {255, "Other"},
          {4, ""},
          {9, ""},
          {23, ""}}},
        {"flash",
         EXIFInfo::EXIFFlash,
         {{0, "No"},
          {1, "Yes"},
          {5, "Yes, but return light not detected"},
          {7, "Yes, and return light detected"},
          {16, ""},
          {24, ""},
          {25, ""},
          {-1, ""}}},
        {"color space", EXIFInfo::EXIFColorSpace, {{1, "sRGB"}, {65535, "Uncalibrated"}, {-1, ""}, {0, ""}, {2, ""}}},
        {"image sensor", EXIFInfo::EXIFImageSensor, {{2, "One chip color area sensor"}, {1, ""}, {3, ""}, {0, ""}}},
    };
    // The "orientation" entry, for example, gives 11 rows. They run from "orientation 1", which
    // expects "Top left", to "orientation -1", which expects empty text.
    for (const Table& t : tables)
        for (const auto& [code, text] : t.rows)
            QTest::addRow("%s %d", t.name, code) << t.fn << code << text;
}

// The fetched table is called with the row's code, and the result must match the text exactly. An
// unnamed code must give empty text, not a fallback such as the number.
void TestExifTables::codes()
{
    QFETCH(CodeTable, table);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(table(code), text);
}

// Each parser accepts one exact string. EXIF "0210" gives 2.1 and FlashPix "0100" gives 1.0. Every
// other string gives 0, including newer EXIF versions, the other kind's known string and the empty
// string.
void TestExifTables::versions_data()
{
    QTest::addColumn<bool>("flashPix");
    QTest::addColumn<QString>("version");
    QTest::addColumn<double>("number");
    QTest::newRow("exif 0210") << false << "0210" << 2.1;
    QTest::newRow("exif 0220") << false << "0220" << 0.0;
    QTest::newRow("exif 0221") << false << "0221" << 0.0;
    QTest::newRow("exif empty") << false << "" << 0.0;
    QTest::newRow("exif 0100") << false << "0100" << 0.0;
    QTest::newRow("flashpix 0100") << true << "0100" << 1.0;
    QTest::newRow("flashpix 0101") << true << "0101" << 0.0;
    QTest::newRow("flashpix 0210") << true << "0210" << 0.0;
    QTest::newRow("flashpix empty") << true << "" << 0.0;
}

// flashPix selects which of the two version parsers is called, so both parsers share one set of
// rows.
void TestExifTables::versions()
{
    QFETCH(bool, flashPix);
    QFETCH(QString, version);
    QFETCH(double, number);
    QCOMPARE(flashPix ? EXIFInfo::EXIFFlashVersion(version) : EXIFInfo::EXIFVersion(version), number);
}

QTEST_GUILESS_MAIN(TestExifTables)
#include "test_exif_tables.moc"
