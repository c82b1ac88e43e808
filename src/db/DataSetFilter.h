#pragma once
// A row filter over a data set, written in the usual data-set filter syntax:
//
//     Nombre = 'Ana' and (ID > 3 or Ciudad <> 'Puebla')
//     Titulo = 'Ama*'            a trailing * compares only the beginning of the text
//     Clave like '%12_'          % any text, _ one character
//     Fuente is not null         also written Fuente <> null
//     TipoAudio in (1, 2, 7)     not / upper() / lower() / trim() / [Field name with blanks]
//
// Text compares with regard to case. A literal compared with a field takes the field's kind: numbers with
// "." as decimal separator, moments as dd/mm/yyyy [hh:nn[:ss]] or yyyy-mm-dd [hh:nn[:ss]], booleans as
// true/false. The expression is checked once, against the data set's fields, when the filter is made.

#include <QString>
#include <memory>

class DataSet;

class DataSetFilter {
public:
    // Throws EDatabaseError for a malformed expression or an unknown field ("Field 'X' not found") and
    // EConvertError for a literal that does not fit the field it is compared with. An empty (blank)
    // expression accepts every row.
    DataSetFilter(const DataSet &Data, const QString &Expression);
    ~DataSetFilter();
    DataSetFilter(const DataSetFilter &) = delete;
    DataSetFilter &operator=(const DataSetFilter &) = delete;

    // Whether row Row of Data (the data set the filter was made for) passes. Null values match nothing
    // but "is null"; values of a kind that cannot be compared never match.
    bool Accepts(const DataSet &Data, int Row) const;

    class Node;

private:
    std::unique_ptr<Node> root_;
};
