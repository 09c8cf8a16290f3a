/*
 * Tests the flat-field helpers. blendMask builds a float weight picture for a frame size and two
 * ellipse semi-axes, and halfMask takes every second sample of such a mask. gainFromGrey turns a
 * grey calibration picture into a gain that applyGain applies to a QImage of the same size. A 1920
 * x 1080 mask with semi-axes 800 and 500 is built once and shared by the weight rows, which read
 * it at the frame centre plus an offset; the other cases build their own masks.
 */
#include "FlatField.h"

#include <QtTest>

class TestFlatField : public QObject
{
    Q_OBJECT

private slots:
    // Built once for all weight rows; blendWeights reads it at row 540 + dy, column 960 + dx, so
    // the ellipse is centred on the frame.
    void initTestCase() { m_mask = FlatField::blendMask(1920, 1080, 800, 500); }

    void blendWeights_data();
    void blendWeights();
    void maskIsFiniteAndBounded();
    void halfMaskTakesEvenSamples();
    void ellipseCoveringFrameGivesOnes();
    void gain_data();
    void gain();

private:
    cv::Mat m_mask;
};

void TestFlatField::blendWeights_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<double>("weight");
    QTest::newRow("centre") << 0 << 0 << 1.0;
    QTest::newRow("end of major axis") << 800 << 0 << 1.0;
    QTest::newRow("end of minor axis") << 0 << 500 << 1.0;
    QTest::newRow("left border") << -960 << 0 << 0.0;
    QTest::newRow("top border") << 0 << -540 << 0.0;
    // Outside the ellipse the expected weight falls off linearly along the ray to the border: at
    // dx 900 the ellipse ends at 800 and the border at 960, so (960 − 900) / (960 − 800) = 60 /
    // 160 = 0.375.
    QTest::newRow("between ellipse and right border") << 900 << 0 << 0.375;
    // Row 1079 is 539 below the centre, while the border is 540 away and the ellipse 500, so the
    // weight is (540 − 539) / 40 = 0.025, not 0.
    QTest::newRow("bottom row") << 0 << 539 << 0.025;
    // On the diagonal to the top-left corner two border lines meet: q is the
    // corner distance either way, so the weight there is 0.
    QTest::newRow("top-left corner") << -960 << -540 << 0.0;
}

void TestFlatField::blendWeights()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(double, weight);
    QCOMPARE(m_mask.rows, 1080);
    QCOMPARE(m_mask.cols, 1920);
    // at<float> takes row then column, so dy moves down from row 540 and dx right from column 960;
    // 1e-5 allows for float rounding.
    QVERIFY(qAbs(double(m_mask.at<float>(540 + dy, 960 + dx)) - weight) < 1e-5);
}

void TestFlatField::maskIsFiniteAndBounded()
{
    // Besides the shared mask, the loop checks an odd 641 x 479 frame that the ellipse wholly
    // covers, and a 100 x 60 frame with a 10-wide, 500-tall ellipse that covers the frame
    // vertically only.
    for (const cv::Mat& mask : {m_mask, FlatField::blendMask(641, 479, 800, 500), FlatField::blendMask(100, 60, 10, 500)}) {
        for (int i = 0; i < mask.rows; ++i) {
            for (int j = 0; j < mask.cols; ++j) {
                const float w = mask.at<float>(i, j);
                // A weight slightly below zero, up to 1e-5, is tolerated; the failure message
                // names the row and column.
                QVERIFY2(std::isfinite(w) && w >= -1e-5f && w <= 1.0f, qPrintable(QStringLiteral("%1,%2").arg(i).arg(j)));
            }
        }
    }
}

void TestFlatField::halfMaskTakesEvenSamples()
{
    // Both sides are odd: halving truncates 101 x 61 to 50 x 30, so the sample at even index 100
    // is not kept.
    const cv::Mat small = FlatField::blendMask(101, 61, 20, 10);
    const cv::Mat half = FlatField::halfMask(small);
    QCOMPARE(half.rows, 30);
    QCOMPARE(half.cols, 50);
    for (int i = 0; i < half.rows; ++i)
        for (int j = 0; j < half.cols; ++j)
            QCOMPARE(half.at<float>(i, j), small.at<float>(2 * i, 2 * j));
}

void TestFlatField::ellipseCoveringFrameGivesOnes()
{
    const cv::Mat mask = FlatField::blendMask(640, 480, 800, 500);
    // Every corner of 640 x 480 lies inside an ellipse with semi-axes 800 and 500, so no weight
    // may differ from 1.
    QCOMPARE(cv::countNonZero(mask != 1.0f), 0);
}

void TestFlatField::gain_data()
{
    QTest::addColumn<int>("grey");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    // The rows fit value × (1 + grey / 100): grey 100 doubles 60 to 120, while 200 would become
    // 400 and is clamped to 255.
    QTest::newRow("gain 1 doubles") << 100 << 60 << 120;
    QTest::newRow("limited to 255") << 100 << 200 << 255;
    QTest::newRow("gain 0 keeps") << 0 << 77 << 77;
    QTest::newRow("truncated") << 33 << 10 << 13; // 10 + 3.3
}

void TestFlatField::gain()
{
    QFETCH(int, grey);
    QFETCH(int, value);
    QFETCH(int, expected);
    // The gain picture is 4 rows by 6 columns, matching the 6 x 4 QImage (width first); pixel (3,
    // 2) is an inner sample.
    const cv::Mat gain = FlatField::gainFromGrey(cv::Mat(4, 6, CV_8UC1, cv::Scalar(grey)));
    QImage img(6, 4, QImage::Format_RGB888);
    img.fill(QColor(value, value, value));
    QVERIFY(FlatField::applyGain(img, gain));
    QCOMPARE(img.pixelColor(3, 2), QColor(expected, expected, expected));

    QImage other(7, 4, QImage::Format_RGB888); // calibrated for another size: unchanged
    other.fill(QColor(value, value, value));
    // A width of 7 against the gain's 6 is refused with false and no pixel is changed.
    QVERIFY(!FlatField::applyGain(other, gain));
    QCOMPARE(other.pixelColor(0, 0), QColor(value, value, value));
    // An empty gain matrix is refused as well.
    QVERIFY(!FlatField::applyGain(img, cv::Mat()));
}

QTEST_MAIN(TestFlatField)
#include "tst_flatfield.moc"
