#include "FocusScene.h"
#include "FusionRun.h"
#include "PlainJingShen.h"
#include "SweepFrames.h"
#include "ThreadJingShen.h"

#include <QtTest>

// The focus-sweep worker's fused picture, frame by frame, byte for byte
// against the plain form of its steps (PlainJingShen), on frames of the
// virtual camera's focus scene.
class TestThreadJingShenSteps : public QObject
{
    Q_OBJECT

private slots:
    void fusionMatchesPlainStepsByteForByte_data();
    void fusionMatchesPlainStepsByteForByte();
};

void TestThreadJingShenSteps::fusionMatchesPlainStepsByteForByte_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QList<int>>("positions");
    // Up the sweep with a repeated step (held, then an anchor) and back down
    // over levels already taken: every frame shrunk onto the base and framed.
    QTest::newRow("from the least magnified") << 0 << QList<int>{1, 2, 2, 2, 3, 4, 5, 6, 5, 0};
    // Frames on both sides of the base: framed and cropped ones.
    QTest::newRow("from the middle") << 3 << QList<int>{4, 2, 5, 1, 6, 0};
}

void TestThreadJingShenSteps::fusionMatchesPlainStepsByteForByte()
{
    QFETCH(int, base);
    QFETCH(QList<int>, positions);
    ThreadJingShen worker;
    PlainJingShen plain;
    worker.beginSweep(sweepFrame(base));
    plain.beginSweep(sweepFrame(base));
    for (int p : positions) {
        const QImage frame = sweepFrame(p);
        const QImage fast = runFusionFrame(worker, frame);
        const QImage reference = plain.processFrame(frame);
        QVERIFY2(fast == reference, qPrintable(QStringLiteral("differs after position %1").arg(p)));
        QCOMPARE(worker.frameCount(), plain.frameCount());
    }
    QVERIFY(worker.frameCount() >= focusscene::kPositions);
}

QTEST_GUILESS_MAIN(TestThreadJingShenSteps)
#include "tst_threadjingshensteps.moc"
