// Where new print windows land: free places around the main window on its screen, a closed
// print's place taken again, and once the screen is full a cascade that never hides a print; and
// the print window's own part, which takes the prints shown now (one still growing out of the main
// window where it will end, a closed one not at all).

#include "common/routines/routines.h"
#include "common/state/state.h"
#include "engine/print_placement.h"
#include "engine/window_vexa.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace printPlacement;

namespace {

constexpr QSize kPrint(250, 250);
constexpr int kMainSize = 256;

QRect mainWindowAt(QRect area, const QString& side)
{
    const int y = area.top() + (area.height() - kMainSize) / 2;
    int x = area.left() + (area.width() - kMainSize) / 2;
    if (side == QLatin1String("left"))
        x = area.left();
    else if (side == QLatin1String("right"))
        x = area.right() + 1 - kMainSize;
    return QRect(x, y, kMainSize, kMainSize);
}

bool clearOf(QRect window, QRect main)
{
    return !window.intersects(main.adjusted(-kGap, -kGap, kGap, kGap));
}

QString text(QPoint p)
{
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

class TestPrintPlacement : public QObject {
    Q_OBJECT

    static void screens()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("side");
        QTest::addColumn<bool>("room"); // a print fits beside, above or below the main window
        const struct {
            const char* name;
            QRect area;
        } screens[] = {
            {"1280x800", QRect(0, 0, 1280, 800)},
            {"1920x1080 under a panel", QRect(0, 32, 1920, 1048)},
            {"3840x2160", QRect(0, 0, 3840, 2160)},
            {"1024x768", QRect(0, 0, 1024, 768)},
            {"800x600", QRect(0, 0, 800, 600)},
            {"640x480", QRect(0, 0, 640, 480)},
            {"second screen 1280x1024", QRect(1920, 0, 1280, 1024)},
        };
        for (const auto& screen : screens)
            for (const char* side : {"left", "middle", "right"})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, main %2").arg(QLatin1String(screen.name), QLatin1String(side))))
                    << screen.area << QString::fromLatin1(side)
                    << !(screen.area.width() == 640 && QLatin1String(side) == QLatin1String("middle"));
    }

private slots:
    void cleanup()
    {
        shellHooks::mainWindowBounds = nullptr;
        globalsData::gCurrentProcess = -1;
    }

    void placesAroundTheMainWindow_data() { screens(); }

    void placesAroundTheMainWindow()
    {
        QFETCH(QRect, area);
        QFETCH(QString, side);
        QFETCH(bool, room);
        const QRect main = mainWindowAt(area, side);
        const std::vector<QPoint> places = placesAround(kPrint, main, area);
        QCOMPARE(!places.empty(), room);
        if (places.empty())
            return;
        for (size_t i = 0; i < places.size(); ++i) {
            const QRect window(places[i], kPrint);
            QVERIFY2(area.contains(window), qPrintable(text(places[i])));
            QVERIFY2(clearOf(window, main), qPrintable(text(places[i])));
            for (size_t j = 0; j < i; ++j)
                QVERIFY2(!QRect(places[i], kCell).intersects(QRect(places[j], kCell)),
                         qPrintable(text(places[i]) + text(places[j])));
        }
        // The first is right beside the main window (the window's see-through rest may lie between).
        const int reach = kGap + kPrint.width() - kCell.width() + 1;
        QVERIFY2(QRect(places.front(), kPrint).adjusted(-reach, -reach, reach, reach).intersects(main),
                 qPrintable(text(places.front())));
    }

    void printsNeverHideEachOther_data() { screens(); }

    void printsNeverHideEachOther()
    {
        QFETCH(QRect, area);
        QFETCH(QString, side);
        const QRect main = mainWindowAt(area, side);
        const std::vector<QPoint> places = placesAround(kPrint, main, area);
        std::vector<QRect> open;
        auto placeOne = [&](bool inOrder) {
            const QPoint at = placeFor(kPrint, main, area, open);
            const QRect window(at, kPrint);
            const QString where = QStringLiteral("print %1 at %2").arg(open.size() + 1).arg(text(at));
            QVERIFY2(area.contains(window), qPrintable(where));
            if (!places.empty())
                QVERIFY2(clearOf(window, main), qPrintable(where));
            // Every print under it keeps a visible strip.
            for (const QRect& other : open)
                QVERIFY2(std::max(std::abs(other.x() - at.x()), std::abs(other.y() - at.y())) >= kCascadeStep,
                         qPrintable(where + QStringLiteral(" over ") + text(other.topLeft())));
            // While no print has closed and there is a free place, it takes the nearest.
            if (inOrder && open.size() < places.size())
                QCOMPARE(at, places[open.size()]);
            open.push_back(window);
        };
        for (int n = 1; n <= 12; ++n) {
            placeOne(true);
            if (QTest::currentTestFailed())
                return;
        }

        // Two prints closed: the next two take their places.
        const QPoint second = open[1].topLeft();
        const QPoint fifth = open[4].topLeft();
        open.erase(open.begin() + 4);
        open.erase(open.begin() + 1);
        placeOne(false);
        placeOne(false);
        if (QTest::currentTestFailed())
            return;
        const QPoint taken[] = {open[open.size() - 2].topLeft(), open.back().topLeft()};
        QVERIFY2((taken[0] == second && taken[1] == fifth) || (taken[0] == fifth && taken[1] == second),
                 qPrintable(text(taken[0]) + text(taken[1])));
    }

    void printWindowsShownNowDecide()
    {
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        const QRect main(area.left() + 40, area.top() + 40, kMainSize, kMainSize);
        shellHooks::mainWindowBounds = [main] { return main; };
        globalsData::gCurrentProcess = 0; // no engine starts: the test shows the windows itself
        const platform::Picture picture = platform::Picture::filled(20, 20, Qt::gray);
        const std::vector<QPoint> places = placesAround(kPrint, main, area);
        QVERIFY(places.size() >= 3);

        WindowVexa first(platform::FolderItem(), picture);
        first.placeBesideMainWindow();
        QCOMPARE(first.pos(), places[0]);
        // Shown growing out of the main window: it counts where it ends, not where it is now.
        globals::effectWindow(&first, main.center().x(), main.center().y(), 1, 1, 5, 1);
        QVERIFY(first.geometry() != QRect(places[0], kPrint));

        WindowVexa second(platform::FolderItem(), picture);
        second.placeBesideMainWindow();
        QCOMPARE(second.pos(), places[1]);
        second.show();

        // A hidden print window (one still being prepared) holds no place; a closed one neither.
        WindowVexa hidden(platform::FolderItem(), picture);
        hidden.move(places[0]);
        first.close();
        WindowVexa third(platform::FolderItem(), picture);
        third.placeBesideMainWindow();
        QCOMPARE(third.pos(), places[0]);
    }
};

QTEST_MAIN(TestPrintPlacement)
#include "test_print_placement.moc"
