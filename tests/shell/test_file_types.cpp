/*
 * Checks the registry of known file types and how the main window judges a file by its name. The
 * first test calls `_Initialize` twice and looks a type up, then expects exactly four entries in a
 * fixed order, each with its name, extension list, Mac type and creator. The second checks the
 * JPEG entry's dialog filter. The data-driven pair maps paths both to a Mac type through
 * `macTypeOf` and to whether `Window1::acceptsFile` takes the file as a drop.
 */
#include "common/filetypes/file_types.h"
#include "shell/main_window.h"

#include <QTest>

class TestFileTypes : public QObject {
    Q_OBJECT
private slots:
    void fourTypesRegisteredOnceInOrder()
    {
        myFileTypes::_Initialize();
        // A second initialisation must not register the types again; the size check below would
        // see eight entries if it did.
        myFileTypes::_Initialize();
        (void)myFileTypes::ImageJpeg();
        const auto& types = myFileTypes::registered();
        QCOMPARE(int(types.size()), 4);
        const QStringList names{"bin/xkin", "image/x-jpeg2000-image", "image/jpeg", "image/png"};
        // All extensions of one type sit in a single string, each with its leading dot and
        // separated by semicolons.
        const QStringList extensions{".bxki", ".jp2", ".jfif;.jpe;.jpeg;.jpg", ".png"};
        // The JPEG 2000 type is padded with a trailing space, so the comparison needs all four
        // characters.
        const QStringList macTypes{"bxki", "jp2 ", "JPEG", "PNGf"};
        const QStringList creators{QStringLiteral("FfP") + QChar(0xF9), "ogle", "prvw", "ogle"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(types[size_t(i)].Name, names[i]);
            QCOMPARE(types[size_t(i)].Extensions, extensions[i]);
            QCOMPARE(types[size_t(i)].MacType, macTypes[i]);
            QCOMPARE(types[size_t(i)].MacCreator, creators[i]);
        }
        // Pins the first creator's exact UTF-8 bytes, so a change in how its last non-ASCII
        // character is stored fails here even where the QString comparison passes.
        QCOMPARE(types[0].MacCreator.toUtf8(), QByteArray::fromHex("466650C3B9"));
    }

    void jpegTypeIsTheConvertDialogsFilter()
    {
        QCOMPARE(myFileTypes::ImageJpeg().Name, QStringLiteral("image/jpeg"));
        // The filter is the type's name followed by a parenthesised pattern list.
        QVERIFY(myFileTypes::ImageJpeg().dialogFilter().startsWith("image/jpeg ("));
        QVERIFY(myFileTypes::ImageJpeg().dialogFilter().contains("*.jpeg"));
    }

    void typeOfAFileByExtension_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("macType");
        QTest::addColumn<bool>("dropAccepted");
        QTest::newRow("jpg") << "/p/holiday.jpg"
                             << "JPEG" << true;
        QTest::newRow("JPEG upper") << "/p/HOLIDAY.JPEG"
                                    << "JPEG" << true;
        QTest::newRow("jfif") << "/p/a.jfif"
                              << "JPEG" << true;
        QTest::newRow("jpe") << "/p/a.JpE"
                             << "JPEG" << true;
        QTest::newRow("png") << "/p/a.PNG"
                             << "PNGf" << true;
        QTest::newRow("cartridge") << "/p/refill.bxki"
                                   << "bxki" << true;
        QTest::newRow("cartridge upper") << "/p/REFILL.BXKI"
                                         << "bxki" << true;
        // A registered type can still be refused as a drop: the type is found, but `acceptsFile`
        // says no.
        QTest::newRow("jpeg 2000 not dropped") << "/p/a.jp2"
                                               << "jp2 " << false;
        QTest::newRow("text") << "/p/notes.txt"
                              << "" << false;
        // A bare name equal to an extension has no dot, so it matches no type.
        QTest::newRow("no extension") << "/p/jpg"
                                      << "" << false;
        // The extension must match the whole suffix, not just its start.
        QTest::newRow("extension as prefix") << "/p/a.jpgx"
                                             << "" << false;
    }
    void typeOfAFileByExtension()
    {
        QFETCH(QString, file);
        QFETCH(QString, macType);
        QFETCH(bool, dropAccepted);
        myFileTypes::_Initialize();
        QCOMPARE(myFileTypes::macTypeOf(file), macType);
        QCOMPARE(Window1::acceptsFile(file), dropAccepted);
    }
};

QTEST_MAIN(TestFileTypes)
#include "test_file_types.moc"
