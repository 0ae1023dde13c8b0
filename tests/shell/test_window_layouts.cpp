// Each window's layout encodes to the very bytes its list had when it was written out entry by
// entry: the same entries, in the same order, with the same values. The Preferences window's bytes
// were written once from its design table in that same form.

#include "engine/window_vexa.h"
#include "settings/wind_about.h"
#include "settings/wind_prefs.h"
#include "shell/main_window.h"

#include <QTest>

// Each data row pairs a window's encoded layout with the fixed bytes it must equal. The test
// function reports where the two first differ.
class TestWindowLayouts : public QObject {
    Q_OBJECT
private slots:
    // Each row calls the window class's static windowLayout() and encodes it. No window is
    // created, which is why this test can run without an application object.
    void encodesAsItsListDid_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        // The expected bytes are given as hex and decoded by QByteArray::fromHex; they are
        // compared as raw bytes, never as text.
        QTest::newRow("main window")
            << Window1::windowLayout().encode()
            << QByteArray::fromHex(
                   "506C6163656D656E7420000000005769647468200000010048656967687420000001004D696E57696474682000000040"
                   "4D696E48656967687420000000404D617857696474682000007D004D61784865696768742000007D004672616D652000"
                   "000000436F6D706F7369746520004861734261636B436F6C6F7220004261636B436F6C6F7220FFFFFF5469746C652000"
                   "0000076B656C7661726156697369626C65200046756C6C53637265656E20004D656E7542617256697369626C65200143"
                   "6C6F7365427574746F6E2001526573697A6561626C6520004C697665526573697A6520014D6178696D697A6542757474"
                   "6F6E20004D696E696D697A65427574746F6E20014D616350726F6349442000000450");
        QTest::newRow("print window")
            << WindowVexa::windowLayout().encode()
            << QByteArray::fromHex(
                   "506C6163656D656E742000000000576964746820000000FA48656967687420000000FA4D696E57696474682000000040"
                   "4D696E48656967687420000000404D617857696474682000007D004D61784865696768742000007D004672616D652000"
                   "000000436F6D706F7369746520004861734261636B436F6C6F7220004261636B436F6C6F7220FFFFFF5469746C652000"
                   "00000A53616E735F746974726556697369626C65200046756C6C53637265656E20004D656E7542617256697369626C65"
                   "2001436C6F7365427574746F6E2001526573697A6561626C6520004C697665526573697A6520014D6178696D697A6542"
                   "7574746F6E20004D696E696D697A65427574746F6E20014D616350726F6349442000000450");
        QTest::newRow("About window")
            << WindAbout::windowLayout().encode()
            << QByteArray::fromHex(
                   "506C6163656D656E742000000002576964746820000002BC48656967687420000000FA4D696E57696474682000000040"
                   "4D696E48656967687420000000404D617857696474682000007D004D61784865696768742000007D004672616D652000"
                   "000002436F6D706F7369746520004861734261636B436F6C6F7220004261636B436F6C6F7220FFFFFF5469746C652000"
                   "00000561626F757456697369626C65200046756C6C53637265656E20004D656E7542617256697369626C652001436C6F"
                   "7365427574746F6E2000526573697A6561626C6520004C697665526573697A6520004D6178696D697A65427574746F6E"
                   "20004D696E696D697A65427574746F6E20004D616350726F6349442000000000");
        QTest::newRow("Preferences window")
            << WindPrefs::windowLayout().encode()
            << QByteArray::fromHex(
                   "506C6163656D656E7420000000005769647468200000019B486569676874200000013D4D696E57696474682000000040"
                   "4D696E48656967687420000000404D617857696474682000007D004D61784865696768742000007D004672616D652000"
                   "000001436F6D706F7369746520014861734261636B436F6C6F7220004261636B436F6C6F7220FFFFFF5469746C652000"
                   "00000B507265666572656E63657356697369626C65200146756C6C53637265656E20004D656E7542617256697369626C"
                   "652001436C6F7365427574746F6E2001526573697A6561626C6520004C697665526573697A6520014D6178696D697A65"
                   "427574746F6E20004D696E696D697A65427574746F6E20004D616350726F6349442000000000");
    }
    // Reports the offset of the first differing byte and the bytes around it in both arrays, so a
    // failure points to the entry that changed.
    void encodesAsItsListDid()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        // Counts the matching prefix. When the arrays are equal, at ends at their common size;
        // when one is a prefix of the other, at ends at the shorter size.
        qsizetype at = 0;
        while (at < encoded.size() && at < expected.size() && encoded[at] == expected[at])
            ++at;
        // Names are ASCII, so the bytes around the first difference show which entry it is in.
        const auto around = [at](const QByteArray& bytes) {
            // Takes up to 32 bytes starting 16 before the difference, clamped at 0. A difference
            // at byte 40 shows bytes 24 to 55, and one at byte 5 shows bytes 0 to 31.
            // Percent-encoding, with "_" left as is, keeps the ASCII names readable while printing
            // non-printable bytes as %XX.
            return bytes.mid(qMax(0, at - 16), 32).toPercentEncoding("_");
        };
        // The message is built even when the arrays match. It is shown only when they differ.
        QVERIFY2(encoded == expected,
                 qPrintable(QStringLiteral("first difference at byte %1: %2 instead of %3")
                                .arg(at)
                                .arg(QString::fromLatin1(around(encoded)), QString::fromLatin1(around(expected)))));
    }
};

// Uses a main function that constructs no QApplication, so encode() must work without one.
QTEST_APPLESS_MAIN(TestWindowLayouts)
#include "test_window_layouts.moc"
