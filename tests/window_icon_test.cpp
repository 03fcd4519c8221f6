// The window icon: every size the icon theme gets is built into the program,
// rendered at its own size with clear corners, and the window icon offers
// each of them.
#include "app/window_icon.h"

#include <QImage>
#include <QtTest>

using quarrow::app::kIconSizes;
using quarrow::app::windowIcon;

class WindowIconTest : public QObject {
    Q_OBJECT
private slots:
    void eachSizeIsBuiltIn_data()
    {
        QTest::addColumn<int>("size");
        for (int size : kIconSizes)
            QTest::newRow(QByteArray::number(size).constData()) << size;
    }

    void eachSizeIsBuiltIn()
    {
        QFETCH(int, size);
        const QImage image(QStringLiteral(":/icons/quarrow-%1.png").arg(size));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(size, size));
        // The rounded square leaves the corners clear and fills the middle.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    }

    void windowIconOffersEverySize()
    {
        QList<QSize> expected;
        for (int size : kIconSizes)
            expected << QSize(size, size);
        const QIcon icon = windowIcon();
        QCOMPARE(icon.availableSizes(), expected);
        for (const QSize& size : expected)
            QCOMPARE(icon.pixmap(size).size(), size);
    }
};

QTEST_MAIN(WindowIconTest)
#include "window_icon_test.moc"
