#include "platform/layout_list.h"
#include "platform/layout_targets.h"
#include "platform/timer.h"

#include <QCheckBox>
#include <QSlider>
#include <QTest>
#include <QWidget>

using namespace platform::layout;

// A target where "Value" is a Boolean, and one where it is an Integer.
class BoolValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Value MEMBER Value)
public:
    bool Value = false;
};
class IntValue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int Value MEMBER Value)
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(QColor TextColor MEMBER TextColor)
public:
    int Value = 0;
    QString Caption;
    QColor TextColor;
};

class TestLayoutList : public QObject {
    Q_OBJECT
private slots:
    void workedExampleDecodesOntoATimer()
    {
        const QByteArray list = QByteArray::fromHex("4D6F64652000000002506572696F6420000003E8");
        QCOMPARE(list.size(), 20);
        platform::Timer timer;
        QVERIFY(apply(&timer, list));
        QCOMPARE(timer.mode(), 2);
        QCOMPARE(timer.period(), 1000);
        QVERIFY(timer.isRunning());
        QCOMPARE(encode({{"Mode", int32_t(2)}, {"Period", int32_t(1000)}}), list);
    }

    void encodingOfEachType_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Visible False") << encode({{"Visible", false}}) << QByteArray::fromHex("56697369626C652000");
        QTest::newRow("Top -21") << encode({{"Top", int32_t(-21)}})
                                 << QByteArray("Top ") + QByteArray::fromHex("FFFFFFEB");
        QTest::newRow("Index min") << encode({{"Index", int32_t(INT32_MIN)}})
                                   << QByteArray("Index ") + QByteArray::fromHex("80000000");
        QTest::newRow("BackColor white") << encode({{"BackColor", QColor(255, 255, 255)}})
                                         << QByteArray("BackColor ") + QByteArray::fromHex("FFFFFF");
        QTest::newRow("Title kelvara") << encode({{"Title", QStringLiteral("kelvara")}})
                                       << QByteArray("Title ") + QByteArray::fromHex("00000007") + "kelvara";
        QTest::newRow("UTF-8 counted in bytes")
            << encode({{"Title", QStringLiteral("Sélection")}})
            << QByteArray("Title ") + QByteArray::fromHex("0000000A") + QStringLiteral("Sélection").toUtf8();
    }
    void encodingOfEachType()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QByteArray, expected);
        QCOMPARE(encoded, expected);
    }

    void typeComesFromTheTarget()
    {
        // The same bytes mean different things on different classes; a one-byte Boolean list
        // is too short for an Integer property.
        BoolValue b;
        QVERIFY(apply(&b, QByteArray("Value ") + char(1)));
        QCOMPARE(b.Value, true);
        IntValue i;
        QVERIFY(!apply(&i, QByteArray("Value ") + char(1)));
        QVERIFY(apply(&i, QByteArray("Value ") + QByteArray::fromHex("0000005A")));
        QCOMPARE(i.Value, 90);
    }

    void roundTripOfAMixedList()
    {
        IntValue i;
        const QByteArray list = encode(
            {{"Caption", QStringLiteral("Select...")}, {"Value", int32_t(-7)}, {"TextColor", QColor(79, 79, 79)}});
        QVERIFY(apply(&i, list));
        QCOMPARE(i.Caption, QStringLiteral("Select..."));
        QCOMPARE(i.Value, -7);
        QCOMPARE(i.TextColor, QColor(79, 79, 79));
    }

    void malformedListsSetNothing_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("unknown property") << encode({{"Value", int32_t(1)}, {"Nope", int32_t(2)}});
        QTest::newRow("no space") << QByteArray("Value");
        QTest::newRow("truncated integer") << QByteArray("Value ") + QByteArray::fromHex("0000");
        QTest::newRow("string longer than list") << QByteArray("Caption ") + QByteArray::fromHex("000000FF") + "abc";
        QTest::newRow("negative string count") << QByteArray("Caption ") + QByteArray::fromHex("FFFFFFFF");
        QTest::newRow("empty name") << QByteArray(" ") + QByteArray::fromHex("00000001");
    }
    void malformedListsSetNothing()
    {
        QFETCH(QByteArray, list);
        IntValue i;
        i.Value = 42;
        QVERIFY(!apply(&i, list));
        QCOMPARE(i.Value, 42);
    }

    void emptyListIsValid()
    {
        IntValue i;
        QVERIFY(apply(&i, QByteArray()));
    }

    void windowListSetsSizeTitleAndFixedSize()
    {
        QWidget w;
        WindowProperties props(&w);
        QVERIFY(props.applyList(encode(windowEntries(0, 256, 256, 0, false, QStringLiteral("kelvara"), false, true,
                                                     false, true, false, true, 1104))));
        QCOMPARE(w.size(), QSize(256, 256));
        QCOMPARE(w.windowTitle(), QStringLiteral("kelvara"));
        QCOMPARE(w.minimumSize(), QSize(256, 256));
        QCOMPARE(w.maximumSize(), QSize(256, 256));
        QCOMPARE(props.MacProcID, 1104);
    }

    void controlListPlacesTheControl()
    {
        QWidget parent;
        QWidget control(&parent);
        ControlProperties props(&control);
        QVERIFY(apply(&props, encode({{"Name", QStringLiteral("ButtClose")},
                                      {"Index", int32_t(INT32_MIN)},
                                      {"Left", int32_t(145)},
                                      {"Top", int32_t(-21)},
                                      {"Width", int32_t(24)},
                                      {"Height", int32_t(24)}})));
        QCOMPARE(control.objectName(), QStringLiteral("ButtClose"));
        QCOMPARE(control.geometry(), QRect(145, -21, 24, 24));
        QCOMPARE(props.Index, INT32_MIN);
    }
};

QTEST_MAIN(TestLayoutList)
#include "test_layout_list.moc"
