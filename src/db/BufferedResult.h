#pragma once
// A whole result set held in memory: the fields and every value, row after row.

#include <QList>
#include <QString>
#include <QVariant>

#include "db/DataSet.h"

struct BufferedResult {
    struct Field {
        QString name;
        DataSet::FieldType type = DataSet::ftUnknown;
        int size = 0;  // characters of a text field, else 0
    };

    QList<Field> fields;
    QList<QVariant> values;  // fields.size() values per row
    int rowCount = 0;
};
