/*
 * Checks a binary property list in which each entry is a property name, a space, and then a value
 * whose width depends on the type of the target's Qt property. apply writes a list onto an
 * object's properties and looks up each type on the target. encode and the layout structs
 * (TimerLayout, WindowLayout, ControlLayout) build lists from names and values. WindowProperties
 * and ControlProperties put a widget's settings behind properties, and a plain QWidget is laid out
 * through ControlLayout. A list that fails to parse leaves the target unchanged.
 */
#include "platform/desktop/layout_list.h"
#include "platform/desktop/layout_targets.h"
#include "platform/desktop/layouts.h"
#include "platform/desktop/timer.h"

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
    // Has the same property name as IntValue but a different type, so the same bytes decode
    // differently on each class.
    bool Value = false;
};
// Also carries a string and a colour property, for the mixed lists.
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
        // These 20 bytes are what encode gives for Mode 2 and Period 1000, as the two comparisons
        // below check.
        const QByteArray list = QByteArray::fromHex("4D6F64652000000002506572696F6420000003E8");
        QCOMPARE(list.size(), 20);
        platform::Timer timer;
        QVERIFY(apply(&timer, list));
        QCOMPARE(timer.mode(), 2);
        QCOMPARE(timer.period(), 1000);
        // Applying the list also starts the timer.
        QVERIFY(timer.isRunning());
        QCOMPARE(encode({{"Mode", int32_t(2)}, {"Period", int32_t(1000)}}), list);
        // TimerLayout with ModeMultiple produces the same bytes, so ModeMultiple is mode 2.
        QCOMPARE((TimerLayout{.mode = platform::Timer::ModeMultiple, .period = 1000}.encode()), list);
    }

    // Each row shows one value width. A Boolean takes one byte and an Integer four bytes in
    // big-endian two's complement: -21 becomes FFFFFFEB and INT32_MIN becomes 80000000. A colour
    // takes three bytes and a string a four-byte byte count followed by its UTF-8.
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
        // "Sélection" has 9 characters, but é takes two bytes in UTF-8, so the count is 10 (0x0A).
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
        // An Integer needs four bytes after the space, so one byte is too short and the list
        // fails.
        QVERIFY(!apply(&i, QByteArray("Value ") + char(1)));
        QVERIFY(apply(&i, QByteArray("Value ") + QByteArray::fromHex("0000005A")));
        QCOMPARE(i.Value, 90);
    }

    // The entries are not in the order in which IntValue declares its properties, and each one is
    // still decoded with its own type.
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

    // Every row must fail. In the first row the valid Value entry comes before the unknown name
    // and still is not applied, so no entry takes effect unless the whole list parses.
    void malformedListsSetNothing_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("unknown property") << encode({{"Value", int32_t(1)}, {"Nope", int32_t(2)}});
        QTest::newRow("no space") << QByteArray("Value");
        QTest::newRow("truncated integer") << QByteArray("Value ") + QByteArray::fromHex("0000");
        QTest::newRow("string longer than list") << QByteArray("Caption ") + QByteArray::fromHex("000000FF") + "abc";
        // FFFFFFFF read as a signed count is -1.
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
        // Zero entries is a valid list.
        QVERIFY(apply(&i, QByteArray()));
    }

    void windowLayoutSetsSizeTitleAndLimits_data()
    {
        QTest::addColumn<bool>("resizeable");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("maximum");
        // A window that is not resizeable gets its size as both minimum and maximum, and the
        // layout's limits are ignored.
        QTest::newRow("fixed size") << false << QSize(256, 200) << QSize(256, 200);
        QTest::newRow("resizeable within its limits") << true << QSize(100, 80) << QSize(900, 700);
    }
    void windowLayoutSetsSizeTitleAndLimits()
    {
        QFETCH(bool, resizeable);
        QFETCH(QSize, minimum);
        QFETCH(QSize, maximum);
        QWidget w;
        WindowProperties props(&w);
        const WindowLayout layout{.width = 256,
                                  .height = 200,
                                  .minWidth = 100,
                                  .minHeight = 80,
                                  .maxWidth = 900,
                                  .maxHeight = 700,
                                  .title = QStringLiteral("kelvara"),
                                  .resizeable = resizeable,
                                  .macProcId = kPlainWindowDefinition};
        // Size, title, limits and MacProcID all come from the single list that the layout encodes.
        QVERIFY(props.applyList(layout.encode()));
        QCOMPARE(w.size(), QSize(256, 200));
        QCOMPARE(w.windowTitle(), QStringLiteral("kelvara"));
        QCOMPARE(w.minimumSize(), minimum);
        QCOMPARE(w.maximumSize(), maximum);
        QCOMPARE(props.MacProcID, kPlainWindowDefinition);
    }

    void controlListPlacesTheControl()
    {
        QWidget parent;
        QWidget control(&parent);
        ControlProperties props(&control);
        // Left, Top, Width and Height together set the geometry, and a negative Top is accepted.
        // Index is kept on props rather than on the widget.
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

    void controlLayoutLaysOutTheWidget()
    {
        // Every entry of a control layout must name a property of the control's set, with its
        // type, or nothing of the list is applied.
        QWidget parent;
        QWidget control(&parent);
        QVERIFY(apply(&control, ControlLayout{.name = QStringLiteral("CheckBoxBLUR"),
                                              .left = 149,
                                              .top = -21,
                                              .width = 100,
                                              .height = 20,
                                              .visible = false,
                                              .enabled = false,
                                              .helpTag = QStringLiteral("Add blur effect on picture")}));
        QCOMPARE(control.objectName(), QStringLiteral("CheckBoxBLUR"));
        QCOMPARE(control.geometry(), QRect(149, -21, 100, 20));
        // visible = false hides the widget, and helpTag becomes its tool tip.
        QVERIFY(control.isHidden());
        QVERIFY(!control.isEnabled());
        QCOMPARE(control.toolTip(), QStringLiteral("Add blur effect on picture"));
    }
};

// QTEST_MAIN creates the application object that the widget tests need.
QTEST_MAIN(TestLayoutList)
#include "test_layout_list.moc"
