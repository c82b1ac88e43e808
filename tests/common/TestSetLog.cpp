/*
 * Turns each case of a test set into one log row and inserts it through the given connection,
 * deriving end time, key and audio path from the case's time, duration and id.
 */
#include "common/TestSetLog.h"

#include "reports/LogFixture.h"

void InsertTestSetLog(NvkConnection &connection, const QList<TestSet::Case> &cases)
{
    for (const TestSet::Case &c : cases) {
        LogFixture::Row row;
        row.fecha = c.logged.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        row.fechaFin = c.logged.addSecs(qint64(c.duration)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        row.clave = QStringLiteral("CM-%1").arg(c.id);
        row.titulo = c.kind;
        row.archivo = QStringLiteral("C:\\Ondara\\Audios\\spot %1 ñ.wav").arg(c.id);
        LogFixture::Insert(connection, row);
    }
}
