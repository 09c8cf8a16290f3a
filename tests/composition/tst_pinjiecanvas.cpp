/*
 * Checks the stitching helpers in the pinjie namespace one at a time against values worked out by
 * hand. Most checks are data-driven: each _data slot fills rows and its partner fetches them. Each
 * row builds an OpenCV canvas, calls one pinjie function, and compares the canvas size, the
 * placement, the blended pixels, the crop rectangle or the voted shift with the expected value.
 * The last check chains confirmShift and placeFrame along a long path of frames. When the canvas
 * grows on the left or top, every rectangle placed so far is moved by the growth offset, so the
 * next reference rectangle stays valid.
 */
#include "CanvasTexture.h"
#include "FlatField.h"
#include "PinJieCanvas.h"
#include "StageScene.h"

#include <QtTest>

#include <QMap>

// The stitched picture as pure functions: growth and its limit, the blend rule,
// the confirmation and mean of the shift votes, the export crops, relocation
// by SIFT, and a whole path of placements against the truth.
class TestPinJieCanvas : public QObject
{
    Q_OBJECT

private slots:
    void sizes();
    void growthStep_data();
    void growthStep();
    void placement_data();
    void placement();
    void growthStopsAtTheLimit_data();
    void growthStopsAtTheLimit();
    void blendRule_data();
    void blendRule();
    void confirmation_data();
    void confirmation();
    void meanNeedsOneVote_data();
    void meanNeedsOneVote();
    void crops_data();
    void crops();
    void siftFindsFrameInCanvas();
    void siftFindsStageFrameInCanvas();
    void siftFailsOnFeaturelessPictures();
    void pathOfPlacementsMatchesTruth();
};

// These types travel through QTest::addColumn and QFETCH, and the test macros need them registered
// as metatypes to do that.
Q_DECLARE_METATYPE(cv::Point)
Q_DECLARE_METATYPE(cv::Size)
Q_DECLARE_METATYPE(cv::Rect)
Q_DECLARE_METATYPE(cv::Vec3b)
Q_DECLARE_METATYPE(QVector<ShiftVote>)

namespace {

// Builds a vote list from triples taken in ShiftVote's field order. In the rows, the first two
// numbers are a shift in tenths of a pixel and the third is how many votes that bin got.
QVector<ShiftVote> votes(std::initializer_list<std::array<int, 3>> list)
{
    QVector<ShiftVote> out;
    for (const auto& v : list)
        out.append(ShiftVote{v[0], v[1], v[2]});
    return out;
}

// Where a sub-region header lies in the picture it was cut from.
cv::Rect regionOf(const cv::Mat& part)
{
    // An empty crop maps to an empty rectangle, so rows that expect no crop compare against
    // cv::Rect().
    if (part.empty())
        return cv::Rect();
    cv::Size whole;
    cv::Point at;
    // locateROI reports where the header's data lies inside its parent matrix, so the result is in
    // the coordinates of the uncropped canvas.
    part.locateROI(whole, at);
    return cv::Rect(at, part.size());
}

} // namespace

void TestPinJieCanvas::sizes()
{
    QCOMPARE(pinjie::canvasSide(true), 5000);
    QCOMPARE(pinjie::canvasSide(false), 2500);
    // (5000 - 1920) / 2 = 1540 and (5000 - 1080) / 2 = 1960.
    QCOMPARE(pinjie::centredRect(cv::Size(5000, 5000), cv::Size(1920, 1080)), cv::Rect(1540, 1960, 1920, 1080));
    // Odd leftovers round down: (2500 - 961) / 2 = 769.5 gives 769, and (2500 - 541) / 2 = 979.5
    // gives 979.
    QCOMPARE(pinjie::centredRect(cv::Size(2500, 2500), cv::Size(961, 541)), cv::Rect(769, 979, 961, 541));
}

void TestPinJieCanvas::growthStep_data()
{
    // The rows expect the overhang rounded down to a multiple of 300, with at least one step of
    // 300, even for an overhang of 0.
    QTest::addColumn<int>("overhang");
    QTest::addColumn<int>("step");
    QTest::newRow("touching") << 0 << 300;
    QTest::newRow("one") << 1 << 300;
    QTest::newRow("just below a step") << 299 << 300;
    QTest::newRow("one step") << 300 << 300;
    QTest::newRow("rounded down") << 599 << 300;
    QTest::newRow("two steps") << 600 << 600;
    // 15999 / 300 = 53.33, so 53 steps of 300 make 15900.
    QTest::newRow("far") << 15999 << 15900;
}

void TestPinJieCanvas::growthStep()
{
    QFETCH(int, overhang);
    QFETCH(int, step);
    QCOMPARE(pinjie::growthStep(overhang), step);
}

void TestPinJieCanvas::placement_data()
{
    // A frame that sticks out grows the canvas on that side. The placed position and the offset
    // both include the growth made on the left or top.
    QTest::addColumn<cv::Point>("pos");
    QTest::addColumn<cv::Size>("grown");
    QTest::addColumn<cv::Point>("placed");
    QTest::addColumn<cv::Point>("offset");
    // Canvas 5000 x 5000, frame 1920 x 1080.
    QTest::newRow("inside") << cv::Point(3079, 3919) << cv::Size(5000, 5000) << cv::Point(3079, 3919) << cv::Point(0, 0);
    // growthStep(450) = 300 still leaves the frame 150 out, so a second step of 300 follows:
    // offset 600, x = -450 + 600 = 150, width 5600.
    QTest::newRow("450 beyond the left: twice 300") << cv::Point(-450, 2000) << cv::Size(5600, 5000)
                                                     << cv::Point(150, 2000) << cv::Point(600, 0);
    // growthStep(1000) = 900 leaves 100 out, so one more step of 300 follows: offset 1200, x =
    // 200.
    QTest::newRow("1000 beyond the left: 900 then 300") << cv::Point(-1000, 10) << cv::Size(6200, 5000)
                                                         << cv::Point(200, 10) << cv::Point(1200, 0);
    // 3080 + 1920 = 5000 touches the right edge, which counts as an overhang of 0 and still adds
    // 300 on the right. Growth on the right or bottom leaves the offset at zero.
    QTest::newRow("ending at the right edge") << cv::Point(3080, 100) << cv::Size(5300, 5000) << cv::Point(3080, 100)
                                              << cv::Point(0, 0);
    // One row above the top costs a full step: y = -1 + 300 = 299.
    QTest::newRow("above the top") << cv::Point(10, -1) << cv::Size(5000, 5300) << cv::Point(10, 299) << cv::Point(0, 300);
    QTest::newRow("ending at the bottom edge") << cv::Point(10, 3920) << cv::Size(5000, 5300) << cv::Point(10, 3920)
                                               << cv::Point(0, 0);
    // Both sides grow in a single call, with an offset of 300 in each direction.
    QTest::newRow("left and top: left first") << cv::Point(-10, -20) << cv::Size(5300, 5300) << cv::Point(290, 280)
                                              << cv::Point(300, 300);
    // 920 beyond: a step of 900 still leaves 20, so one more of 300.
    QTest::newRow("right and bottom") << cv::Point(4000, 4500) << cv::Size(6200, 5600) << cv::Point(4000, 4500)
                                      << cv::Point(0, 0);
}

void TestPinJieCanvas::placement()
{
    QFETCH(cv::Point, pos);
    QFETCH(cv::Size, grown);
    QFETCH(cv::Point, placed);
    QFETCH(cv::Point, offset);
    // One canvas for all rows, blanked at the start of each: a fresh one of
    // 75 MB per row costs more in page faults than the rest of the row.
    static cv::Mat shared(5000, 5000, CV_8UC3);
    // Blanking undoes what the previous row painted into the shared matrix when its canvas did not
    // grow.
    shared.setTo(cv::Scalar::all(0));
    // This single pixel lies outside every row's frame. Finding it again at its position plus the
    // offset shows that growth copies old content to the right place.
    shared.at<cv::Vec3b>(10, 4990) = cv::Vec3b(1, 2, 3); // stored content moves with the growth
    // canvas starts as a header on the shared data, so a placement that needs no growth paints
    // straight into shared.
    cv::Mat canvas = shared;
    const cv::Mat before = canvas;
    const cv::Mat frame(1080, 1920, CV_8UC3, cv::Scalar(9, 8, 7));
    const cv::Mat mask(1080, 1920, CV_32FC1, cv::Scalar(1));

    const pinjie::Placement p = pinjie::placeFrame(canvas, frame, mask, pos);
    QVERIFY(p.placed);
    QVERIFY(!p.tooLarge);
    // The rows list an unchanged 5000 x 5000 size exactly when no growth is expected.
    QCOMPARE(p.grew, grown != cv::Size(5000, 5000));
    QCOMPARE(canvas.size(), grown);
    QCOMPARE(p.pos, placed);
    QCOMPARE(p.offset, offset);
    if (p.grew)
        QVERIFY(canvas.data != before.data); // a new matrix: a reader of the old one keeps it whole
    // The stored pixel (1, 2, 3) must have moved by the offset, for example to column 4990 + 600
    // in the 450 row.
    QCOMPARE(canvas.at<cv::Vec3b>(10 + offset.y, 4990 + offset.x), cv::Vec3b(1, 2, 3));
    const cv::Rect rect(placed, frame.size());
    const cv::Mat inFrame = canvas(rect).clone().reshape(1);
    // Every channel inside the frame rectangle must hold the frame's 9, 8 or 7. The next check
    // counts the non-zero values outside the frame and allows only the stored pixel's 3 channels.
    QCOMPARE(cv::countNonZero((inFrame != 9) & (inFrame != 8) & (inFrame != 7)), 0);
    // Nothing beyond the frame was painted (the one stored pixel aside).
    QCOMPARE(cv::countNonZero(canvas.reshape(1)) - cv::countNonZero(inFrame), 3);
}

void TestPinJieCanvas::growthStopsAtTheLimit_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("largest");
    QTest::addColumn<bool>("horizontal");
    // The precise side reaches 20900 after (20900 - 5000) / 300 = 53 growths. The fast side
    // reaches 20800 after (20800 - 2500) / 300 = 61.
    QTest::newRow("precise to the right") << 5000 << 20900 << true;
    QTest::newRow("fast to the right") << 2500 << 20800 << true;
    QTest::newRow("precise downwards") << 5000 << 20900 << false;
    QTest::newRow("fast downwards") << 2500 << 20800 << false;
}

void TestPinJieCanvas::growthStopsAtTheLimit()
{
    QFETCH(int, side);
    QFETCH(int, largest);
    QFETCH(bool, horizontal);
    // Narrow in the other direction: the limit is per direction.
    cv::Mat canvas = horizontal ? cv::Mat(60, side, CV_8UC3, cv::Scalar::all(0))
                                : cv::Mat(side, 60, CV_8UC3, cv::Scalar::all(0));
    const cv::Mat frame(50, 50, CV_8UC3, cv::Scalar::all(77));
    const cv::Mat mask(50, 50, CV_32FC1, cv::Scalar(1));
    int growths = 0;
    // Each pass places the frame so that it ends on the far edge, which forces exactly one growth
    // step until the limit is hit.
    for (;;) {
        // A frame ending exactly at the far edge grows the canvas by one step.
        const cv::Point pos = horizontal ? cv::Point(canvas.cols - 50, 5) : cv::Point(5, canvas.rows - 50);
        const int before = horizontal ? canvas.cols : canvas.rows;
        const pinjie::Placement p = pinjie::placeFrame(canvas, frame, mask, pos);
        const int after = horizontal ? canvas.cols : canvas.rows;
        // At the limit the call must leave the canvas alone. It places nothing, does not grow, and
        // returns the requested position unchanged.
        if (p.tooLarge) {
            QVERIFY(!p.placed);
            QVERIFY(!p.grew);
            QCOMPARE(after, before);
            QCOMPARE(p.pos, pos);
            QCOMPARE(canvas.at<cv::Vec3b>(pos.y, pos.x), cv::Vec3b(0, 0, 0)); // nothing placed
            break;
        }
        QVERIFY(p.placed);
        QCOMPARE(after, before + 300);
        // This bound stops the loop if the limit is never reported, since 61 growths is the most
        // either row expects.
        QVERIFY(++growths < 100);
    }
    QCOMPARE(horizontal ? canvas.cols : canvas.rows, largest);
    // The count check ties the final size to whole steps of 300 from the starting side.
    QCOMPARE(growths, (largest - side) / 300);
    QCOMPARE(horizontal ? canvas.rows : canvas.cols, 60);
}

void TestPinJieCanvas::blendRule_data()
{
    QTest::addColumn<float>("weight");
    QTest::addColumn<cv::Vec3b>("frame");
    QTest::addColumn<cv::Vec3b>("canvas");
    QTest::addColumn<cv::Vec3b>("result");
    // The blend is weight * frame + (1 - weight) * canvas, truncated: 3 * 0.5 + 0 * 0.5 = 1.5
    // gives 1.
    QTest::newRow("half") << 0.5f << cv::Vec3b(200, 100, 3) << cv::Vec3b(100, 50, 0) << cv::Vec3b(150, 75, 1);
    // 0.25 * 201 + 0.75 * 3 = 52.5 gives 52, 0.75 * 255 = 191.25 gives 191, and 0.25 * 255 = 63.75
    // gives 63.
    QTest::newRow("quarter truncates") << 0.25f << cv::Vec3b(201, 0, 255) << cv::Vec3b(3, 255, 0)
                                       << cv::Vec3b(52, 191, 63);
    QTest::newRow("weight 0 keeps the canvas") << 0.0f << cv::Vec3b(9, 9, 9) << cv::Vec3b(40, 50, 60)
                                               << cv::Vec3b(40, 50, 60);
    QTest::newRow("weight 1 takes the frame") << 1.0f << cv::Vec3b(9, 8, 7) << cv::Vec3b(40, 50, 60)
                                              << cv::Vec3b(9, 8, 7);
    QTest::newRow("weight above 1 takes the frame") << 1.5f << cv::Vec3b(9, 8, 7) << cv::Vec3b(40, 50, 60)
                                                    << cv::Vec3b(9, 8, 7);
    // A canvas pixel that is zero in every channel takes the frame's value whatever the weight.
    QTest::newRow("black canvas takes the frame") << 0.0f << cv::Vec3b(9, 8, 7) << cv::Vec3b(0, 0, 0)
                                                  << cv::Vec3b(9, 8, 7);
    // One non-zero channel is enough for the blend to apply: 0.5 * 100 + 0.5 * 1 = 50.5 gives 50.
    QTest::newRow("one channel set is not black") << 0.5f << cv::Vec3b(100, 100, 100) << cv::Vec3b(0, 0, 1)
                                                  << cv::Vec3b(50, 50, 50);
}

void TestPinJieCanvas::blendRule()
{
    QFETCH(float, weight);
    QFETCH(cv::Vec3b, frame);
    QFETCH(cv::Vec3b, canvas);
    QFETCH(cv::Vec3b, result);
    // The crafted pixel at row 2, column 3 of a 4 x 6 frame placed at (5, 7);
    // the other frame pixels take the frame's value over a black canvas.
    cv::Mat c(20, 20, CV_8UC3, cv::Scalar::all(0));
    // Frame row 2, column 3 lands at canvas row 7 + 2 = 9, column 5 + 3 = 8 when the frame is
    // placed at (x 5, y 7).
    c.at<cv::Vec3b>(9, 8) = canvas;
    cv::Mat f(4, 6, CV_8UC3, cv::Scalar(11, 12, 13));
    f.at<cv::Vec3b>(2, 3) = frame;
    cv::Mat m(4, 6, CV_32FC1, cv::Scalar(0.3));
    m.at<float>(2, 3) = weight;
    pinjie::blendFrame(c, f, m, cv::Point(5, 7));
    QCOMPARE(c.at<cv::Vec3b>(9, 8), result);
    // These are the frame's top-left pixel and its bottom-right pixel (row 3, column 5). Both sit
    // over black canvas, so they take the frame despite the mask of 0.3.
    QCOMPARE(c.at<cv::Vec3b>(7, 5), cv::Vec3b(11, 12, 13));
    QCOMPARE(c.at<cv::Vec3b>(10, 10), cv::Vec3b(11, 12, 13));
    // The 24 frame pixels have three non-zero channels each, so anything painted outside the frame
    // would raise this count.
    QCOMPARE(cv::countNonZero(c.reshape(1)), 4 * 6 * 3);
}

void TestPinJieCanvas::confirmation_data()
{
    // Only bins found in both lists are merged, by summing their counts. The best merged bin needs
    // at least 10 votes. T is the merged total, L = floor(0.7 * T), and the shift is the mean of
    // the first L votes in tenths, divided by 10 and rounded half away from zero.
    QTest::addColumn<QVector<ShiftVote>>("stored");
    QTest::addColumn<QVector<ShiftVote>>("fresh");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<cv::Point>("shift");
    // Merged (123, -45, 13): T = 13, L = 9, mean (12.3, -4.5), -4.5 away from zero.
    QTest::newRow("one shared bin") << votes({{123, -45, 6}, {120, -40, 2}}) << votes({{123, -45, 7}, {130, -50, 3}})
                                    << true << cv::Point(12, -5);
    // Merged (100, 0, 20), (110, 0, 10): T = 30, L = 21, (20 * 10 + 1 * 11) / 21.
    QTest::newRow("partial last bin") << votes({{100, 0, 12}, {110, 0, 4}}) << votes({{110, 0, 6}, {100, 0, 8}})
                                      << true << cv::Point(10, 0);
    // The two bins differ by one tenth of a pixel, so nothing merges and there is nothing to
    // confirm.
    QTest::newRow("no common bin") << votes({{100, 0, 40}}) << votes({{101, 0, 40}}) << false << cv::Point();
    // Bin (50, 50) merges to 4 + 5 = 9, one short of the 10 needed. (60, 60) and (70, 70) appear
    // in one list each.
    QTest::newRow("best bin holds 9") << votes({{50, 50, 4}, {60, 60, 9}}) << votes({{50, 50, 5}, {70, 70, 9}})
                                      << false << cv::Point();
    // Merged 10 gives T = 10 and L = 7, and the mean is 50 tenths, so the shift is (5, 5).
    QTest::newRow("best bin holds 10") << votes({{50, 50, 4}}) << votes({{50, 50, 6}}) << true << cv::Point(5, 5);
    // With no stored votes there can be no common bin.
    QTest::newRow("nothing stored") << QVector<ShiftVote>() << votes({{50, 50, 60}}) << false << cv::Point();
    // Equal counts keep the fresh list's order: the first (-15, 25) bin is taken whole.
    QTest::newRow("ties keep their order") << votes({{-15, 25, 5}, {-35, 5, 5}})
                                           << votes({{-15, 25, 5}, {-35, 5, 5}}) << true << cv::Point(-2, 2);
}

void TestPinJieCanvas::confirmation()
{
    QFETCH(QVector<ShiftVote>, stored);
    QFETCH(QVector<ShiftVote>, fresh);
    QFETCH(bool, confirmed);
    QFETCH(cv::Point, shift);
    cv::Point got(-999, -999);
    // got starts at a value no row expects, so a shift that was never written cannot pass as a
    // match.
    QCOMPARE(pinjie::confirmShift(stored, fresh, &got), confirmed);
    if (confirmed)
        QCOMPARE(got, shift);
}

void TestPinJieCanvas::meanNeedsOneVote_data()
{
    QTest::addColumn<QVector<ShiftVote>>("relocation");
    QTest::addColumn<bool>("found");
    QTest::addColumn<cv::Point>("shift");
    // relocationShift works on a single list. Votes are sorted by count, L = floor(0.7 * T), and a
    // result needs L of at least 1.
    QTest::newRow("no votes") << QVector<ShiftVote>() << false << cv::Point();
    // T = 1 gives L = floor(0.7) = 0. The call fails and got must keep its starting value.
    QTest::newRow("one vote: L = 0") << votes({{30, 40, 1}}) << false << cv::Point();
    // T = 2 gives L = 1, so only the first vote (30, 40) counts: 30 / 10 = 3 and 40 / 10 = 4.
    QTest::newRow("two votes: L = 1") << votes({{30, 40, 1}, {-30, 0, 1}}) << true << cv::Point(3, 4);
    // Sorted first: (100, 0, 20) then (110, 0, 10).
    QTest::newRow("unsorted") << votes({{110, 0, 10}, {100, 0, 20}}) << true << cv::Point(10, 0);
    // T = 10, L = 7: -105 / 70 = -1.5 rounds to -2, 42 / 70 to 1.
    QTest::newRow("negative half") << votes({{-15, 6, 7}, {80, 80, 3}}) << true << cv::Point(-2, 1);
}

void TestPinJieCanvas::meanNeedsOneVote()
{
    QFETCH(QVector<ShiftVote>, relocation);
    QFETCH(bool, found);
    QFETCH(cv::Point, shift);
    cv::Point got(-999, -999);
    QCOMPARE(pinjie::relocationShift(relocation, &got), found);
    if (found)
        QCOMPARE(got, shift);
    else
        QCOMPARE(got, cv::Point(-999, -999));
}

void TestPinJieCanvas::crops_data()
{
    QTest::addColumn<QStringList>("rows"); // '#' a coloured pixel, '.' a black one
    QTest::addColumn<cv::Rect>("outer");
    QTest::addColumn<cv::Rect>("inner");
    // With nothing coloured, both crops are empty.
    QTest::newRow("all black") << QStringList{"....", "....", "...."} << cv::Rect() << cv::Rect();
    QTest::newRow("one pixel") << QStringList{"....", "..#.", "...."} << cv::Rect(2, 1, 1, 1) << cv::Rect(2, 1, 1, 1);
    // The inner crop drops the top row first, so the bottom row's three pixels stay.
    QTest::newRow("black border") << QStringList{"......", ".##...", ".###..", "......"} << cv::Rect(1, 1, 3, 2)
                                  << cv::Rect(1, 2, 3, 1);
    // The outer crop is the bounding box of all coloured pixels. The inner crop shrinks one edge
    // at a time until none of its pixels is black.
    QTest::newRow("checkerboard keeps one pixel") << QStringList{"#.#.", ".#.#", "#.#.", ".#.#"}
                                                  << cv::Rect(0, 0, 4, 4) << cv::Rect(2, 2, 1, 1);
    // Shrinking never reaches a rectangle free of black, so the inner crop comes out empty.
    QTest::newRow("two corners shrink to nothing") << QStringList{"#..", "...", "..#"} << cv::Rect(0, 0, 3, 3)
                                                   << cv::Rect();
    // An L of two 4 x 10 bars: the edge-by-edge shrinking stops at 4 x 5,
    // though either bar alone is a black-free 4 x 10.
    QTest::newRow("L with a gap") << QStringList{"##########", "##########", "##########", "##########",
                                                 "####......", "####......", "####......", "####......",
                                                 "####......", "####......"}
                                  << cv::Rect(0, 0, 10, 10) << cv::Rect(0, 0, 4, 5);
    // Top row first: its one black pixel costs the whole row, then nothing else.
    QTest::newRow("hole in the top row") << QStringList{"##.##", "#####", "#####"} << cv::Rect(0, 0, 5, 3)
                                         << cv::Rect(0, 1, 5, 2);
    // The top row goes because of its hole, then the left column because of the hole in row 2,
    // which leaves x 1, y 1, 4 x 3.
    QTest::newRow("holes on two edges") << QStringList{"##.##", "#####", ".####", "#####"} << cv::Rect(0, 0, 5, 4)
                                        << cv::Rect(1, 1, 4, 3);
}

void TestPinJieCanvas::crops()
{
    QFETCH(QStringList, rows);
    QFETCH(cv::Rect, outer);
    QFETCH(cv::Rect, inner);
    // The crafted picture inside a black margin.
    const int scale = 1;
    // The margin is 5 rows above and below and 7 columns left and right. Each coloured pixel gets
    // red 5 + column, which is never zero.
    cv::Mat canvas(rows.size() * scale + 10, rows.first().size() * scale + 14, CV_8UC3, cv::Scalar::all(0));
    const cv::Point origin(7, 5);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == QLatin1Char('#'))
                canvas(cv::Rect(origin.x + c * scale, origin.y + r * scale, scale, scale)).setTo(cv::Scalar(0, 0, 5 + c));
    auto scaled = [&](cv::Rect r) {
        // Maps a rectangle given in picture cells to canvas coordinates, and keeps an empty
        // rectangle empty.
        return r.empty() ? cv::Rect() : cv::Rect(origin + r.tl() * scale, r.size() * scale);
    };
    const cv::Mat copy = canvas.clone();

    // regionOf resolves every crop back to the whole canvas through locateROI, including the inner
    // crop taken from the border header.
    const cv::Mat border = pinjie::cropBlackBorder(canvas);
    QCOMPARE(regionOf(border), scaled(outer));
    QCOMPARE(regionOf(pinjie::exportRegion(canvas, false)), scaled(outer));
    QCOMPARE(regionOf(pinjie::exportRegion(canvas, true)), scaled(inner));
    if (!border.empty())
        QCOMPARE(regionOf(pinjie::cropToInnerRect(border)), scaled(inner));
    // A region header points into the canvas's own buffer, so its data address cannot lie before
    // the canvas's.
    QVERIFY(border.empty() || border.data >= canvas.data); // a header, no copy
    // The crops must not write to the canvas; comparing with the clone made beforehand catches any
    // change.
    QCOMPARE(cv::countNonZero(copy.reshape(1) != canvas.reshape(1)), 0); // the canvas is untouched
    // Empty input must give empty output from both crop functions.
    QVERIFY(pinjie::cropToInnerRect(cv::Mat()).empty());
    QVERIFY(pinjie::cropBlackBorder(cv::Mat()).empty());
}

void TestPinJieCanvas::siftFindsFrameInCanvas()
{
    // The texture sits in the canvas at (1000, 1200), so a frame cut at p is truly found at p +
    // (1000, 1200).
    const cv::Mat texture = canvasTexture(cv::Size(3200, 2400), 7);
    // The stitched part of a canvas, the rest still black.
    cv::Mat canvas(3800, 4400, CV_8UC3, cv::Scalar::all(0));
    texture.copyTo(canvas(cv::Rect(1000, 1200, texture.cols, texture.rows)));
    struct Case
    {
        cv::Point inTexture;
        cv::Size size;
    };
    // The cases are a full-size frame, a half-size frame, and a frame cut almost at the texture's
    // top-left corner.
    for (const Case& c : {Case{{700, 500}, {1920, 1080}}, Case{{1200, 1250}, {960, 540}}, Case{{13, 9}, {1920, 1080}}}) {
        const cv::Mat frame = texture(cv::Rect(c.inTexture, c.size)).clone();
        cv::Point found(-1, -1);
        QVERIFY(pinjie::findBySift(canvas, frame, &found));
        const cv::Point truth = c.inTexture + cv::Point(1000, 1200);
        // A match within one pixel in each direction passes.
        QVERIFY2(std::abs(found.x - truth.x) <= 1 && std::abs(found.y - truth.y) <= 1,
                 qPrintable(QStringLiteral("found %1,%2 for %3,%4").arg(found.x).arg(found.y).arg(truth.x).arg(truth.y)));
    }
}

void TestPinJieCanvas::siftFindsStageFrameInCanvas()
{
    // The virtual camera's stage: the specimen stitched into a canvas, and
    // frames as the camera delivers them, with vignetting and noise.
    const cv::Mat& specimen = stagescene::specimen();
    const cv::Point at(300, 300);
    cv::Mat canvas(specimen.rows + 600, specimen.cols + 600, CV_8UC3, cv::Scalar::all(0));
    // The specimen is converted from BGR to RGB on the way into the canvas. Each frame gets the
    // same conversion below, so both pictures use one channel order.
    cv::cvtColor(specimen, canvas(cv::Rect(at, specimen.size())), cv::COLOR_BGR2RGB);
    // The first, middle and last stage stops, each with its own seed 7 + index.
    for (int index : {0, stagescene::stopCount() / 2, stagescene::stopCount() - 1}) {
        const cv::Point topLeft = stagescene::stop(index);
        cv::Mat frame;
        // The frame at a stop's top-left corner is truly found at that corner plus the specimen's
        // offset (300, 300).
        cv::cvtColor(stagescene::frameAt(topLeft, 1920, 1080, 7u + uint(index)), frame, cv::COLOR_BGR2RGB);
        cv::Point found(-1, -1);
        QVERIFY(pinjie::findBySift(canvas, frame, &found));
        const cv::Point truth = topLeft + at;
        QVERIFY2(std::abs(found.x - truth.x) <= 1 && std::abs(found.y - truth.y) <= 1,
                 qPrintable(QStringLiteral("stop %1: found %2,%3 for %4,%5").arg(index).arg(found.x).arg(found.y)
                                .arg(truth.x).arg(truth.y)));
    }
}

void TestPinJieCanvas::siftFailsOnFeaturelessPictures()
{
    // A uniform grey frame over its own copy in the canvas still has nothing to match.
    const cv::Mat grey(1080, 1920, CV_8UC3, cv::Scalar::all(128));
    cv::Mat canvas(2500, 2500, CV_8UC3, cv::Scalar::all(0));
    grey.copyTo(canvas(cv::Rect(290, 710, 1920, 1080)));
    cv::Point found(-5, -5);
    // A failed search must leave found as it was.
    QVERIFY(!pinjie::findBySift(canvas, grey, &found));
    QCOMPARE(found, cv::Point(-5, -5));
    // An empty canvas also makes the search fail.
    QVERIFY(!pinjie::findBySift(cv::Mat(), grey, &found));
    // A frame from elsewhere: textured, but nothing in the canvas matches it.
    const cv::Mat texture = canvasTexture(cv::Size(1920, 1080), 3);
    // Seeds 3 and 4 give different textures, so a textured frame still finds no match.
    canvasTexture(cv::Size(1920, 1080), 4).copyTo(canvas(cv::Rect(290, 710, 1920, 1080)));
    QVERIFY(!pinjie::findBySift(canvas, texture, &found));
}

void TestPinJieCanvas::pathOfPlacementsMatchesTruth()
{
    // Frames cut from a large specimen along a path that leaves the canvas on
    // the left and at the top; each placement goes where the page puts it: the
    // reference rectangle minus the shift confirmed by two searches' votes.
    const cv::Size frameSize(480, 270);
    // The specimen is larger than the canvas, so the path can walk far enough to force growth on
    // the left and on the top.
    const cv::Mat texture = canvasTexture(cv::Size(4200, 3200), 11);
    const cv::Mat mask = FlatField::blendMask(frameSize.width, frameSize.height, 200, 125);
    // The path starts at (2600, 2000) in the texture. Its 28 moves go left by up to 150, then up,
    // then turn right.
    QVector<cv::Point> path{{2600, 2000}};
    const cv::Point moves[] = {{-150, 0}, {-140, 7}, {-150, -3}, {-149, 0}, {-150, 1}, {-120, 0}, {-150, -2}, {-150, 0},
                               {-133, 4}, {-150, 0}, {-150, 0}, {-150, 0}, {-87, -90}, {3, -150}, {0, -150}, {-2, -150},
                               {0, -149}, {5, -150}, {0, -150}, {0, -150}, {0, -150}, {0, -140}, {0, -150}, {0, -150},
                               {90, 60}, {150, 0}, {150, -1}, {148, 0}};
    for (const cv::Point& m : moves)
        path.append(path.last() + m);

    cv::Mat canvas(2500, 2500, CV_8UC3, cv::Scalar::all(0));
    // On the 2500 canvas the 480 x 270 frame is centred at (1010, 1115).
    const cv::Rect first = pinjie::centredRect(canvas.size(), frameSize);
    texture(cv::Rect(path.first(), frameSize)).copyTo(canvas(first));
    // The rectangles are keyed by frame index, so placed.last() is always the rectangle of the
    // previous frame.
    QMap<int, cv::Rect> placed{{0, first}};
    cv::Point offset; // total growth on the left and top so far
    bool grewLeft = false, grewTop = false;

    for (int i = 1; i < path.size(); ++i) {
        // The shift as the worker measures it, in tenths, spread over nearby bins.
        const cv::Point s = path[i - 1] - path[i];
        // Two bins appear in one list only and are dropped. The merged bins are the exact one with
        // 15, then (+3, -2) and (-4, +1) with 5 each, so T = 25 and L = 17. The mean is 10 * s.x +
        // 6 / 17 and 10 * s.y - 4 / 17, which round back to s.
        const QVector<ShiftVote> stored = votes({{10 * s.x, 10 * s.y, 8}, {10 * s.x + 3, 10 * s.y - 2, 3},
                                                 {10 * s.x - 4, 10 * s.y + 1, 2}, {10 * s.x + 50, 10 * s.y, 1}});
        const QVector<ShiftVote> fresh = votes({{10 * s.x, 10 * s.y, 7}, {10 * s.x + 3, 10 * s.y - 2, 2},
                                                {10 * s.x - 4, 10 * s.y + 1, 3}, {999, 999, 5}});
        cv::Point shift;
        QVERIFY(pinjie::confirmShift(stored, fresh, &shift));
        const cv::Rect reference = placed.last();
        const cv::Mat frame = texture(cv::Rect(path[i], frameSize)).clone();
        // s is previous minus current, so subtracting it from the previous rectangle moves by the
        // path's own step.
        const pinjie::Placement p = pinjie::placeFrame(canvas, frame, mask, reference.tl() - shift);
        QVERIFY(p.placed);
        // Growth on the left or top moves everything already on the canvas. Shifting the stored
        // rectangles keeps the next reference and the final texture comparison aligned.
        if (p.grew) {
            for (cv::Rect& r : placed)
                r += p.offset;
            offset += p.offset;
            grewLeft |= p.offset.x > 0;
            grewTop |= p.offset.y > 0;
        }
        // The truth is the path's distance from its start, carried into canvas coordinates through
        // the first rectangle and the total offset.
        const cv::Point truth = path[i] - path.first() + first.tl() + offset;
        QVERIFY2(std::abs(p.pos.x - truth.x) <= 1 && std::abs(p.pos.y - truth.y) <= 1,
                 qPrintable(QStringLiteral("frame %1 at %2,%3, truth %4,%5").arg(i).arg(p.pos.x).arg(p.pos.y)
                                .arg(truth.x).arg(truth.y)));
        placed.insert(i, cv::Rect(p.pos, frameSize));
    }
    // Both checks confirm that the path really did grow the canvas on the left and at the top.
    QVERIFY(grewLeft);
    QVERIFY(grewTop);

    // Blending one specimen with itself leaves it as it was, up to the truncation.
    cv::Rect all;
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        const cv::Rect r = it.value();
        all |= r;
        // This reverses the mapping used for the truth, turning a canvas rectangle back into
        // texture coordinates.
        const cv::Point inTexture = r.tl() - first.tl() - offset + path.first();
        cv::Mat diff;
        cv::absdiff(canvas(r), texture(cv::Rect(inTexture, frameSize)), diff);
        double worst = 0;
        cv::minMaxLoc(diff.reshape(1), nullptr, &worst);
        // Overlaps blend the texture with itself, so every pixel may differ from the texture only
        // by the truncation, at most 1.
        QVERIFY2(worst <= 1, qPrintable(QStringLiteral("frame %1 differs by %2").arg(it.key()).arg(worst)));
    }
    // The black-border crop must equal the union of all placed rectangles, which shows nothing was
    // painted outside them.
    QCOMPARE(regionOf(pinjie::cropBlackBorder(canvas)), all);
}

QTEST_MAIN(TestPinJieCanvas)
#include "tst_pinjiecanvas.moc"
