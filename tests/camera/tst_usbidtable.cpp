/*
 * Checks the fixed table of USB vendor and product ids: the order of its 15 rows and their
 * designations, the form and uniqueness of the ids, and the two lookups. designationForDeviceName
 * finds a table id inside a device name and returns that row's designation. usbIdForDesignation
 * goes the other way and takes the first row with the given designation.
 */
#include "UsbIdTable.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

class TestUsbIdTable : public QObject
{
    Q_OBJECT

private slots:
    void rowsInOrder_data();
    void rowsInOrder();
    void idsAreWellFormed();
    void matching_data();
    void matching();
    void firstRowOfDesignation();
};

void TestUsbIdTable::rowsInOrder_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("designation");
    // Q31 takes three rows and Q71 two, which is why the 15 rows yield 12 distinct designations.
    const char* expected[kUsbIdRowCount] = {"Q31", "Q31", "Q31", "Q71", "Q71", "Q75", "Q73", "Q57",
                                            "Q43", "Q47", "Q61", "Q41", "Q53", "Q33", "Q71LZ"};
    for (int i = 0; i < kUsbIdRowCount; ++i)
        QTest::addRow("row %d", i + 1) << i << QString::fromLatin1(expected[i]);
}

void TestUsbIdTable::rowsInOrder()
{
    QFETCH(int, row);
    QFETCH(QString, designation);
    QCOMPARE(QString::fromLatin1(usbIdTable()[row].designation), designation);
    QCOMPARE(usbDeviceIds().at(row), QString::fromLatin1(usbIdTable()[row].id));
}

void TestUsbIdTable::idsAreWellFormed()
{
    const QStringList ids = usbDeviceIds();
    QCOMPARE(ids.size(), kUsbIdRowCount);
    const QRegularExpression form(QStringLiteral("^vid_[0-9a-fA-F]{4}&pid_[0-9a-fA-F]{4}$"));
    for (const QString& id : ids)
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
    // One id standing for two rows would make the later row unreachable.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), kUsbIdRowCount);
    QCOMPARE(usbDesignations().size(), 12);
}

void TestUsbIdTable::matching_data()
{
    const QStringList ids = usbDeviceIds();
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("designation");
    QTest::newRow("no id") << "Integrated Camera (usb vid_04f2&pid_b604) /dev/video0" << QString();
    QTest::newRow("row 1") << "Cam (usb " + ids[0] + ") /dev/video0" << "Q31";
    QTest::newRow("row 15") << "Cam (usb " + ids[14] + ") /dev/video2" << "Q71LZ";
    // The earlier row wins, wherever the ids stand in the name.
    QTest::newRow("two rows") << ids[13] + " " + ids[4] << "Q71";
    // Ids are matched case-sensitively, so an upper-cased id finds nothing.
    QTest::newRow("upper-case hex is another id") << "Cam (usb " + ids[0].toUpper() + ")" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestUsbIdTable::matching()
{
    QFETCH(QString, name);
    QFETCH(QString, designation);
    QCOMPARE(designationForDeviceName(name), designation);
}

void TestUsbIdTable::firstRowOfDesignation()
{
    QCOMPARE(usbIdForDesignation(QStringLiteral("Q31")), usbDeviceIds().at(0));
    // Q71 first appears at row 4, index 3, so its second row's id is never returned.
    QCOMPARE(usbIdForDesignation(QStringLiteral("Q71")), usbDeviceIds().at(3));
    QCOMPARE(usbIdForDesignation(QStringLiteral("Q99")), QString());
    // Each designation's first id, used as a device name, leads back to the same designation.
    for (const QString& d : usbDesignations())
        QCOMPARE(designationForDeviceName(usbIdForDesignation(d)), d);
}

QTEST_GUILESS_MAIN(TestUsbIdTable)
#include "tst_usbidtable.moc"
