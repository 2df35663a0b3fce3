#include <QApplication>

#include "testmain.h"

class TestSeams : public QObject {
    Q_OBJECT
private slots:
    void init() { Plat::resetFakes(); }

    void dialogsAnswerInOrderAndAreRecorded() {
        Plat::queueDialogAnswer(3);
        QCOMPARE(Plat::messageDialog(nullptr, "m", "e", "A", "B", "C", 2), 3);
        QCOMPARE(Plat::messageDialog(nullptr, "m2", "", "A", "", "", 0), 0);  // nothing queued
        const auto recs = Plat::dialogRecords();
        QCOMPARE(recs.size(), 2);
        QCOMPARE(recs[0].message, QString("m"));
        QCOMPARE(recs[0].buttons, QStringList({"A", "B", "C"}));
        QCOMPARE(recs[0].icon, 2);
    }

    void fileDialogsCancelWithoutAnswer() {
        QCOMPARE(Plat::openFileDialog(nullptr, "t", {".txt"}, "/tmp"), QString());
        Plat::queueFileAnswer("/tmp/x.txt");
        QCOMPARE(Plat::saveFileDialog(nullptr, "t", {}, "/tmp", "x.txt"), QString("/tmp/x.txt"));
        QCOMPARE(Plat::dialogRecords().last().path, QString("/tmp/x.txt"));
    }

    void clockAndKeysAreScripted() {
        Plat::setFakeTicks(100);
        Plat::sleepTicks(10);
        QCOMPARE(Plat::ticks(), qint64(110));
        Plat::setFakeKeys(true, false, true);
        QVERIFY(Plat::altKey());
        QVERIFY(!Plat::ctrlKey());
        QVERIFY(Plat::shiftKey());
    }
};

ORV_TEST_MAIN(TestSeams)
#include "test_seams.moc"
