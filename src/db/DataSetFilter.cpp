/*
 * Compiles a filter expression into a tree of nodes and evaluates that tree against single rows of
 * a data set. The text passes through tokenize, then Parser, whose methods each handle one level
 * of precedence and build the nodes; fields are resolved and kinds checked on the way, so syntax
 * errors, unknown fields and incompatible kinds raise during construction, before a row is tested.
 * Accepts then only runs test() on the root. The nodes hold column numbers, not the data set, so
 * the filter is valid only for a data set with the same field layout as the one it was built from.
 */
#include "db/DataSetFilter.h"

#include "db/DataSet.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QVariant>
#include <vector>

namespace {

// The many field types are reduced to these kinds, and both the checks at construction and the
// comparisons per row work on them.
enum class Kind { Null, Number, Text, Moment, Boolean };

constexpr qint64 MsPerDay = 86400000;

// One value of the expression. Moments are wall-clock milliseconds (days since the Julian epoch), so that
// no time zone takes part in a comparison.
struct Value {
    // Tells which of the members below holds the value; the others keep their defaults. A default
    // Value is therefore a null.
    Kind kind = Kind::Null;
    double number = 0;
    qint64 moment = 0;
    bool flag = false;
    QString text;
};

Value numberValue(double n)
{
    Value v;
    v.kind = Kind::Number;
    v.number = n;
    return v;
}

Value textValue(QString s)
{
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(s);
    return v;
}

Value momentValue(qint64 ms)
{
    Value v;
    v.kind = Kind::Moment;
    v.moment = ms;
    return v;
}

Value booleanValue(bool b)
{
    Value v;
    v.kind = Kind::Boolean;
    v.flag = b;
    return v;
}

// Types not named here, among them memo, GUID, blob and unknown ones, are treated as text.
Kind kindOfField(DataSet::FieldType type)
{
    switch (type) {
    case DataSet::ftSmallint:
    case DataSet::ftInteger:
    case DataSet::ftLargeint:
    case DataSet::ftFloat:
    case DataSet::ftBCD: return Kind::Number;
    case DataSet::ftDate:
    case DataSet::ftTime:
    case DataSet::ftDateTime: return Kind::Moment;
    case DataSet::ftBoolean: return Kind::Boolean;
    default: return Kind::Text;
    }
}

qint64 momentOf(const QDate &date, const QTime &time)
{
    // 1 January 2000 is Julian day 2451545, so 06:00 on that day gives 2451545 * 86400000 +
    // 21600000 = 211813509600000. An invalid date counts as day 0, which leaves a bare time as its
    // milliseconds since midnight, and an invalid time counts as midnight.
    return (date.isValid() ? date.toJulianDay() * MsPerDay : 0) + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

// A moment literal: date and time, date alone, or time alone (a time of day without a date).
bool parseMoment(const QString &text, qint64 &moment)
{
    const QString trimmed = text.trimmed();
    // A format has to match the whole text, so "5/3/2024 7:30" fails the first one for lack of
    // seconds and is read by the second as 5 March 2024, 07:30. Day comes before month in the
    // formats with slashes.
    for (const char *format : {"d/M/yyyy H:m:s", "d/M/yyyy H:m", "yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-dTH:m:s"}) {
        const QDateTime parsed = QDateTime::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid()) {
            moment = momentOf(parsed.date(), parsed.time());
            return true;
        }
    }
    for (const char *format : {"d/M/yyyy", "yyyy-M-d"}) {
        const QDate parsed = QDate::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid()) {
            moment = momentOf(parsed, QTime());
            return true;
        }
    }
    for (const char *format : {"H:m:s", "H:m"}) {
        const QTime parsed = QTime::fromString(trimmed, QLatin1String(format));
        if (parsed.isValid()) {
            moment = parsed.msecsSinceStartOfDay();
            return true;
        }
    }
    return false;
}

// A value of a data set field, read in the field's kind.
Value fieldValue(const QVariant &raw, Kind kind)
{
    // Nulls leave here as Kind::Null whatever the field's kind, so an eval() can return Null
    // although kind() promises something else. The nodes test for it before using a value.
    if (!raw.isValid() || raw.isNull())
        return Value();
    switch (kind) {
    case Kind::Number: {
        bool ok = false;
        const double n = raw.toDouble(&ok);
        // A value that cannot be read as a number becomes null instead of raising, so one bad row
        // does not stop the filtering; the same holds for moments below.
        return ok ? numberValue(n) : Value();
    }
    case Kind::Moment:
        // The switch looks at what the variant really holds, since a date column may deliver its
        // values as text; those go through the same formats as the literals.
        switch (raw.metaType().id()) {
        case QMetaType::QDateTime: {
            const QDateTime moment = raw.toDateTime();
            return momentValue(momentOf(moment.date(), moment.time()));
        }
        case QMetaType::QDate: return momentValue(momentOf(raw.toDate(), QTime()));
        case QMetaType::QTime: return momentValue(raw.toTime().msecsSinceStartOfDay());
        default: {
            qint64 moment = 0;
            return parseMoment(raw.toString(), moment) ? momentValue(moment) : Value();
        }
        }
    case Kind::Boolean: return booleanValue(raw.toBool());
    case Kind::Text: return textValue(raw.toString());
    case Kind::Null: break;
    }
    return Value();
}

// -1, 0 or 1; false in `comparable` when the two values cannot be compared.
int compareValues(const Value &a, const Value &b, bool &comparable)
{
    comparable = true;
    // Text is compared with regard to case, so 'ana' and 'Ana' differ. Two nulls fall out of the
    // switch and end up as not comparable.
    if (a.kind == b.kind) {
        switch (a.kind) {
        case Kind::Number: return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        case Kind::Moment: return a.moment < b.moment ? -1 : (a.moment > b.moment ? 1 : 0);
        case Kind::Boolean: return int(a.flag) - int(b.flag);
        case Kind::Text: return a.text.compare(b.text, Qt::CaseSensitive) < 0 ? -1 : (a.text == b.text ? 0 : 1);
        case Kind::Null: break;
        }
    } else if ((a.kind == Kind::Number && b.kind == Kind::Text) || (a.kind == Kind::Text && b.kind == Kind::Number)) {
        // Two fields of different kinds: the text one is read as a number, row by row.
        bool ok = false;
        const double other = (a.kind == Kind::Text ? a.text : b.text).trimmed().toDouble(&ok);
        if (ok) {
            const double x = a.kind == Kind::Number ? a.number : other;
            const double y = b.kind == Kind::Number ? b.number : other;
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    comparable = false;
    // This 0 is not an equality; callers have to look at comparable before they trust the result.
    return 0;
}

// Number and Text pass here because compareValues can still try them row by row. A null fits all
// kinds, and Moment and Boolean otherwise go only with their own kind.
bool compatible(Kind a, Kind b)
{
    return a == b || a == Kind::Null || b == Kind::Null
           || ((a == Kind::Number || a == Kind::Text) && (b == Kind::Number || b == Kind::Text));
}

[[noreturn]] void typeMismatch() { throw EDatabaseError(QStringLiteral("Type mismatch in expression")); }

}  // namespace

// One step of the compiled expression. kind() is known once the node is built and serves the
// checks of its parent, while eval() computes the value for one row and may return a null in place
// of that kind.
class DataSetFilter::Node {
public:
    virtual ~Node() = default;
    virtual Kind kind() const = 0;
    virtual Value eval(const DataSet &data, int row) const = 0;
    bool test(const DataSet &data, int row) const
    {
        // A null or a value of another kind counts as false, so conditions have two outcomes and
        // no "unknown" state.
        const Value v = eval(data, row);
        return v.kind == Kind::Boolean && v.flag;
    }
};

namespace {

using Node = DataSetFilter::Node;
using NodePtr = std::unique_ptr<Node>;

// Reads one column of the tested row. The column number was looked up at parse time, which spares
// a search by name for each row.
class FieldNode : public Node {
public:
    FieldNode(int column, Kind kind) : column_(column), kind_(kind) {}
    Kind kind() const override { return kind_; }
    Value eval(const DataSet &data, int row) const override { return fieldValue(data.value(row, column_), kind_); }

private:
    int column_;
    Kind kind_;
};

// A constant of the expression, kept together with the text it was written as, because its kind
// can still change when it meets a field.
class LiteralNode : public Node {
public:
    LiteralNode(Value value, QString source) : value_(std::move(value)), source_(std::move(source)) {}
    Kind kind() const override { return value_.kind; }
    Value eval(const DataSet &, int) const override { return value_; }
    const Value &value() const { return value_; }

    // Gives a literal the kind of the field it is compared with.
    void coerceTo(Kind target)
    {
        // A null literal keeps its kind, and a literal facing a null has nothing to adapt to.
        if (value_.kind == target || value_.kind == Kind::Null || target == Kind::Null)
            return;
        if (target == Kind::Text) {
            // The source text is used and not the parsed number: comparing a text field with 007
            // looks for "007", not "7".
            value_ = textValue(source_);
            return;
        }
        // From here on only quoted text can be converted: '12' works against a number field, but a
        // bare 12 against a date field is a type mismatch.
        if (value_.kind != Kind::Text)
            typeMismatch();
        const QString text = value_.text.trimmed();
        switch (target) {
        case Kind::Number: {
            bool ok = false;
            const double n = text.toDouble(&ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(value_.text));
            value_ = numberValue(n);
            return;
        }
        case Kind::Moment: {
            qint64 moment = 0;
            if (!parseMoment(text, moment))
                throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(value_.text));
            value_ = momentValue(moment);
            return;
        }
        case Kind::Boolean:
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                value_ = booleanValue(true);
            else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                value_ = booleanValue(false);
            else
                throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(value_.text));
            return;
        default: return;
        }
    }

private:
    Value value_;
    QString source_;
};

LiteralNode *asLiteral(const NodePtr &node) { return dynamic_cast<LiteralNode *>(node.get()); }

// A literal on one side takes the kind of the other side; then both sides must be comparable.
void matchKinds(NodePtr &left, NodePtr &right)
{
    // The conversion happens once, while the tree is built, so a malformed constant raises there
    // and rows are compared without converting it again. Two literals are left as they are: '5' =
    // 5 passes as Text against Number and compareValues reads the text as a number.
    if (LiteralNode *literal = asLiteral(right); literal && !asLiteral(left))
        literal->coerceTo(left->kind());
    else if (LiteralNode *literal = asLiteral(left); literal && !asLiteral(right))
        literal->coerceTo(right->kind());
    if (!compatible(left->kind(), right->kind()))
        typeMismatch();
}

// Applies a text function to its argument. It accepts only text or a null constant, so a number
// field as argument is refused at construction.
class FunctionNode : public Node {
public:
    enum Function { Upper, Lower, Trim };
    FunctionNode(Function function, NodePtr argument) : function_(function), argument_(std::move(argument))
    {
        if (argument_->kind() != Kind::Text && argument_->kind() != Kind::Null)
            typeMismatch();
    }
    Kind kind() const override { return Kind::Text; }
    Value eval(const DataSet &data, int row) const override
    {
        const Value v = argument_->eval(data, row);
        // A null argument stays null, so Upper(X) is null where X is null and the comparison
        // around it is false.
        if (v.kind != Kind::Text)
            return v;
        switch (function_) {
        case Upper: return textValue(v.text.toUpper());
        case Lower: return textValue(v.text.toLower());
        case Trim: return textValue(v.text.trimmed());
        }
        return v;
    }

private:
    Function function_;
    NodePtr argument_;
};

// Compares two operands. A null on either side makes the result false for all six operators, <>
// included; as NotNode inverts that plain false, "not X = 1" accepts a row with a null X while "X
// <> 1" does not.
class CompareNode : public Node {
public:
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    CompareNode(Op op, NodePtr left, NodePtr right) : op_(op), left_(std::move(left)), right_(std::move(right))
    {
        // The kinds must be settled first, as the check for a trailing asterisk relies on the
        // literal's kind after conversion.
        matchKinds(left_, right_);
        // 'Ama*' compares only the beginning of a text.
        const LiteralNode *literal = asLiteral(right_);
        // Only a literal on the right side with = or <> is taken as a beginning; elsewhere the
        // asterisk is an ordinary character. The lone pattern '*' leaves an empty beginning, which
        // = finds in all texts that are not null.
        if ((op_ == Eq || op_ == Ne) && literal && literal->kind() == Kind::Text && left_->kind() == Kind::Text
            && literal->value().text.endsWith(QLatin1Char('*'))) {
            prefix_ = literal->value().text.chopped(1);
            partial_ = true;
        }
    }
    Kind kind() const override { return Kind::Boolean; }
    Value eval(const DataSet &data, int row) const override
    {
        const Value a = left_->eval(data, row);
        if (a.kind == Kind::Null)
            return booleanValue(false);
        // left_ has Kind::Text whenever partial_ is set and nulls have left above, so a.text is
        // filled here. The right side need not be evaluated.
        if (partial_) {
            const bool starts = a.text.startsWith(prefix_, Qt::CaseSensitive);
            return booleanValue(op_ == Eq ? starts : !starts);
        }
        const Value b = right_->eval(data, row);
        if (b.kind == Kind::Null)
            return booleanValue(false);
        bool comparable = false;
        const int c = compareValues(a, b, comparable);
        // Values that cannot be compared, such as "abc" against a number, give false for <> as
        // well.
        if (!comparable)
            return booleanValue(false);
        switch (op_) {
        case Eq: return booleanValue(c == 0);
        case Ne: return booleanValue(c != 0);
        case Lt: return booleanValue(c < 0);
        case Gt: return booleanValue(c > 0);
        case Le: return booleanValue(c <= 0);
        case Ge: return booleanValue(c >= 0);
        }
        return booleanValue(false);
    }

private:
    Op op_;
    NodePtr left_;
    NodePtr right_;
    bool partial_ = false;
    QString prefix_;
};

class IsNullNode : public Node {
public:
    IsNullNode(NodePtr operand, bool negated) : operand_(std::move(operand)), negated_(negated) {}
    Kind kind() const override { return Kind::Boolean; }
    Value eval(const DataSet &data, int row) const override
    {
        // The inequality inverts the answer when negated. A field value that could not be read in
        // its field's kind also arrives as Null and so counts as null here.
        return booleanValue((operand_->eval(data, row).kind == Kind::Null) != negated_);
    }

private:
    NodePtr operand_;
    bool negated_;
};

// Matches a text against a pattern with regard to case. The operand must be of kind Text; a
// pattern taken from a field is allowed and is then translated again for each row.
class LikeNode : public Node {
public:
    LikeNode(NodePtr operand, NodePtr pattern, bool negated)
        : operand_(std::move(operand)),
          pattern_(std::move(pattern)),
          negated_(negated)
    {
        if (operand_->kind() != Kind::Text || (pattern_->kind() != Kind::Text && pattern_->kind() != Kind::Null))
            typeMismatch();
        // A constant pattern is translated once here. For other patterns fixed_ keeps its empty
        // default, which eval() takes as the sign to ask patternAt.
        if (const LiteralNode *literal = asLiteral(pattern_); literal && literal->kind() == Kind::Text)
            fixed_ = expressionFor(literal->value().text);
    }
    Kind kind() const override { return Kind::Boolean; }
    Value eval(const DataSet &data, int row) const override
    {
        const Value v = operand_->eval(data, row);
        if (v.kind != Kind::Text)
            return booleanValue(false);
        // An empty regular expression can only mean "no pattern", because expressionFor adds its
        // anchors even to an empty text. A null pattern therefore gives false for both LIKE and
        // NOT LIKE.
        const QRegularExpression expression = fixed_.pattern().isEmpty() ? patternAt(data, row) : fixed_;
        if (expression.pattern().isEmpty())
            return booleanValue(false);
        return booleanValue(expression.match(v.text).hasMatch() != negated_);
    }

private:
    QRegularExpression patternAt(const DataSet &data, int row) const
    {
        const Value p = pattern_->eval(data, row);
        return p.kind == Kind::Text ? expressionFor(p.text) : QRegularExpression();
    }
    // % any text, _ one character, everything else literally; the whole text must match.
    static QRegularExpression expressionFor(const QString &pattern)
    {
        // 'A_c%' becomes \AA.c.*\z, which accepts "Abc" and "Abcd" but not "xAbc". \z is used
        // because $ would also match before a final line break, and the option below lets % run
        // across line breaks.
        QString regex = QStringLiteral("\\A");
        for (const QChar c : pattern) {
            if (c == QLatin1Char('%'))
                regex += QStringLiteral(".*");
            else if (c == QLatin1Char('_'))
                regex += QLatin1Char('.');
            else
                regex += QRegularExpression::escape(QString(c));
        }
        regex += QStringLiteral("\\z");
        return QRegularExpression(regex, QRegularExpression::DotMatchesEverythingOption);
    }

    NodePtr operand_;
    NodePtr pattern_;
    bool negated_;
    QRegularExpression fixed_;
};

// Looks for the operand in a list whose items may be constants or other operands, fields among
// them. A null operand gives false for IN and NOT IN alike.
class InNode : public Node {
public:
    InNode(NodePtr operand, std::vector<NodePtr> items, bool negated)
        : operand_(std::move(operand)),
          items_(std::move(items)),
          negated_(negated)
    {
        // Each item is matched with the operand on its own, so in "ID in ('3', 5)" with a numeric
        // ID the quoted '3' turns into a number and 5 is left alone.
        for (NodePtr &item : items_)
            matchKinds(operand_, item);
    }
    Kind kind() const override { return Kind::Boolean; }
    Value eval(const DataSet &data, int row) const override
    {
        const Value v = operand_->eval(data, row);
        if (v.kind == Kind::Null)
            return booleanValue(false);
        for (const NodePtr &item : items_) {
            bool comparable = false;
            const Value candidate = item->eval(data, row);
            // comparable has to be tested as well, since compareValues also returns 0 for a pair
            // it cannot compare. Null items are skipped: X = 2 passes "X not in (1, null)".
            if (candidate.kind != Kind::Null && compareValues(v, candidate, comparable) == 0 && comparable)
                return booleanValue(!negated_);
        }
        return booleanValue(negated_);
    }

private:
    NodePtr operand_;
    std::vector<NodePtr> items_;
    bool negated_;
};

class LogicNode : public Node {
public:
    LogicNode(bool isAnd, NodePtr left, NodePtr right) : isAnd_(isAnd), left_(std::move(left)), right_(std::move(right))
    {
        // Both sides must be conditions or Boolean fields, so "Nombre and ID = 1" with a text
        // field Nombre is refused when the filter is built.
        if (left_->kind() != Kind::Boolean || right_->kind() != Kind::Boolean)
            typeMismatch();
    }
    Kind kind() const override { return Kind::Boolean; }
    Value eval(const DataSet &data, int row) const override
    {
        const bool a = left_->test(data, row);
        // The left side decides alone when it is false for AND or true for OR; the right side is
        // then not evaluated.
        if (isAnd_ ? !a : a)
            return booleanValue(a);
        return booleanValue(right_->test(data, row));
    }

private:
    bool isAnd_;
    NodePtr left_;
    NodePtr right_;
};

class NotNode : public Node {
public:
    explicit NotNode(NodePtr operand) : operand_(std::move(operand))
    {
        if (operand_->kind() != Kind::Boolean)
            typeMismatch();
    }
    Kind kind() const override { return Kind::Boolean; }
    // test() has already turned a null into false, so NOT of a null Boolean field is true.
    Value eval(const DataSet &data, int row) const override { return booleanValue(!operand_->test(data, row)); }

private:
    NodePtr operand_;
};

struct Token {
    enum Type { End, Name, QuotedName, String, Number, Operator, LParen, RParen, Comma };
    Type type = End;
    QString text;
};

// Splits the expression into tokens and closes the list with an End token, which lets the parser
// look at the next token without checking bounds. Keywords come out as plain Name tokens; the
// parser tells them apart by position.
std::vector<Token> tokenize(const QString &expression)
{
    std::vector<Token> tokens;
    int i = 0;
    const int n = expression.size();
    while (i < n) {
        const QChar c = expression[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= n)
                    throw EDatabaseError(QStringLiteral("Unterminated string constant"));
                if (expression[i] == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one quote inside the text: 'O''Hara' gives
                    // O'Hara.
                    if (i + 1 < n && expression[i + 1] == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += expression[i++];
            }
            tokens.push_back({Token::String, text});
        } else if (c == QLatin1Char('[')) {
            // The name reaches to the first closing bracket, with no way to escape one. Brackets
            // allow names with spaces and names that are also keywords.
            const int close = expression.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                throw EDatabaseError(QStringLiteral("Unterminated field name"));
            tokens.push_back({Token::QuotedName, expression.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && expression[i + 1].isDigit())) {
            const int start = i;
            // The scan is loose on purpose of simplicity: "1.2.3" or "1e" passes as one Number
            // token and is refused later, when numberLiteral converts it.
            while (i < n && (expression[i].isDigit() || expression[i] == QLatin1Char('.')))
                ++i;
            if (i < n && (expression[i] == QLatin1Char('e') || expression[i] == QLatin1Char('E'))) {
                ++i;
                if (i < n && (expression[i] == QLatin1Char('+') || expression[i] == QLatin1Char('-')))
                    ++i;
                while (i < n && expression[i].isDigit())
                    ++i;
            }
            tokens.push_back({Token::Number, expression.mid(start, i - start)});
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int start = i;
            // Points belong to the name, so a qualified name such as T.ID is one token and is
            // looked up as a field under that whole text.
            while (i < n
                   && (expression[i].isLetterOrNumber() || expression[i] == QLatin1Char('_')
                       || expression[i] == QLatin1Char('.')))
                ++i;
            tokens.push_back({Token::Name, expression.mid(start, i - start)});
        } else if (c == QLatin1Char('(')) {
            tokens.push_back({Token::LParen, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            tokens.push_back({Token::RParen, QStringLiteral(")")});
            ++i;
        } else if (c == QLatin1Char(',')) {
            tokens.push_back({Token::Comma, QStringLiteral(",")});
            ++i;
        } else if (QStringLiteral("=<>!-").contains(c)) {
            // The two-character operators are tried first, or "<=" would split into "<" and "=".
            // In "X>-5" the pair ">-" is none of them, so ">" and "-" come out separately.
            const QString two = expression.mid(i, 2);
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")
                || two == QLatin1String("!=")) {
                tokens.push_back({Token::Operator, two});
                i += 2;
            } else if (c == QLatin1Char('!')) {
                throw EDatabaseError(QStringLiteral("Invalid filter expression character: '!'"));
            } else {
                tokens.push_back({Token::Operator, QString(c)});
                ++i;
            }
        } else {
            throw EDatabaseError(QStringLiteral("Invalid filter expression character: '%1'").arg(c));
        }
    }
    tokens.push_back({Token::End, QString()});
    return tokens;
}

// Recursive descent over the tokens, from the loosest binding to the tightest: parseOr, parseAnd,
// parseNot, parsePredicate, parseOperand. position_ is the only thing that changes while parsing,
// and data_ serves just to resolve fields, so the parser can be discarded once the tree exists.
class Parser {
public:
    Parser(const DataSet &data, const QString &expression) : data_(data), tokens_(tokenize(expression)) {}

    NodePtr parse()
    {
        NodePtr root = parseOr();
        // Tokens left over, as in "A = 1 B = 2", are an error, so a filter is not applied in part.
        if (peek().type != Token::End)
            throw EDatabaseError(QStringLiteral("Filter expression incorrectly terminated"));
        if (root->kind() != Kind::Boolean)
            typeMismatch();
        return root;
    }

private:
    const Token &peek() const { return tokens_[position_]; }
    // Returns a copy and advances. Only parseOperand may take the End token this way, and it steps
    // back before looking further.
    Token take() { return tokens_[position_++]; }
    bool isKeyword(const Token &token, const char *word) const
    {
        return token.type == Token::Name && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool takeKeyword(const char *word)
    {
        if (!isKeyword(peek(), word))
            return false;
        ++position_;
        return true;
    }
    static QString describe(const Token &token)
    {
        return token.type == Token::End ? QStringLiteral("end of expression")
                                        : QLatin1Char('\'') + token.text + QLatin1Char('\'');
    }
    void expect(Token::Type type, const char *what)
    {
        if (peek().type != type)
            throw EDatabaseError(
                QStringLiteral("'%1' expected but %2 found").arg(QLatin1String(what), describe(peek())));
        ++position_;
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        // "A = 1 or B = 2 and C = 3" groups as A = 1 or (B = 2 and C = 3), because each side is
        // read by parseAnd. Repeated operators group from the left.
        while (takeKeyword("or"))
            left = std::make_unique<LogicNode>(false, std::move(left), parseAnd());
        return left;
    }

    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (takeKeyword("and"))
            left = std::make_unique<LogicNode>(true, std::move(left), parseNot());
        return left;
    }

    NodePtr parseNot()
    {
        // NOT covers just the predicate that follows: "not A = 1 and B = 2" reads as (not A = 1)
        // and B = 2. The recursion also permits a doubled NOT.
        if (takeKeyword("not"))
            return std::make_unique<NotNode>(parseNot());
        return parsePredicate();
    }

    NodePtr parsePredicate()
    {
        NodePtr left = parseOperand();
        const Token &next = peek();
        // The minus is not a comparison and there is no arithmetic, so it is left unread and the
        // caller reports it.
        if (next.type == Token::Operator && next.text != QLatin1String("-")) {
            const QString op = take().text;
            NodePtr right = parseOperand();
            // "= null" and "<> null" read as "is null" and "is not null".
            const LiteralNode *literal = asLiteral(right);
            if (literal && literal->kind() == Kind::Null
                && (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("!=")))
                return std::make_unique<IsNullNode>(std::move(left), op != QLatin1String("="));
            return std::make_unique<CompareNode>(compareOp(op), std::move(left), std::move(right));
        }
        if (takeKeyword("is")) {
            const bool negated = takeKeyword("not");
            if (!takeKeyword("null"))
                throw EDatabaseError(QStringLiteral("'NULL' expected but %1 found").arg(describe(peek())));
            return std::make_unique<IsNullNode>(std::move(left), negated);
        }
        // This NOT stands after the operand, as in "Nombre not like 'A%'", and must be followed by
        // LIKE or IN.
        const bool negated = takeKeyword("not");
        if (takeKeyword("like"))
            return std::make_unique<LikeNode>(std::move(left), parseOperand(), negated);
        if (takeKeyword("in")) {
            expect(Token::LParen, "(");
            std::vector<NodePtr> items;
            items.push_back(parseOperand());
            while (peek().type == Token::Comma) {
                ++position_;
                items.push_back(parseOperand());
            }
            expect(Token::RParen, ")");
            return std::make_unique<InNode>(std::move(left), std::move(items), negated);
        }
        if (negated)
            throw EDatabaseError(QStringLiteral("'LIKE' expected but %1 found").arg(describe(peek())));
        // A lone operand is returned as it is. That lets a Boolean field or a bracketed condition
        // act as a predicate and also serves function arguments; where a condition is required,
        // the enclosing node or parse() checks the kind.
        return left;
    }

    static CompareNode::Op compareOp(const QString &op)
    {
        if (op == QLatin1String("="))
            return CompareNode::Eq;
        if (op == QLatin1String("<>") || op == QLatin1String("!="))
            return CompareNode::Ne;
        if (op == QLatin1String("<"))
            return CompareNode::Lt;
        if (op == QLatin1String(">"))
            return CompareNode::Gt;
        if (op == QLatin1String("<="))
            return CompareNode::Le;
        // Only ">=" is left at this point, as parsePredicate does not pass the minus on.
        return CompareNode::Ge;
    }

    NodePtr parseOperand()
    {
        const Token token = take();
        switch (token.type) {
        case Token::LParen: {
            // Parentheses restart at the loosest level, so they can enclose a whole condition or a
            // single operand.
            NodePtr inner = parseOr();
            expect(Token::RParen, ")");
            return inner;
        }
        case Token::String: return std::make_unique<LiteralNode>(textValue(token.text), token.text);
        case Token::Number: return numberLiteral(token.text);
        case Token::Operator:
            // A sign is accepted only directly before a number constant; -X for a field ends in
            // the error below. The sign goes into the source text too, so against a text field -5
            // is compared as "-5".
            if (token.text == QLatin1String("-") && peek().type == Token::Number)
                return numberLiteral(QLatin1Char('-') + take().text);
            break;
        case Token::QuotedName: return field(token.text);
        case Token::Name: {
            if (isKeyword(token, "null"))
                return std::make_unique<LiteralNode>(Value(), QString());
            if (isKeyword(token, "true") || isKeyword(token, "false"))
                return std::make_unique<LiteralNode>(booleanValue(isKeyword(token, "true")), token.text);
            // A name is a function only when a parenthesis follows, so a field called Upper can
            // still be used without brackets. Fields called null, true or false do need them.
            if (peek().type == Token::LParen) {
                const FunctionNode::Function function = functionNamed(token.text);
                ++position_;
                NodePtr argument = parseOr();
                expect(Token::RParen, ")");
                return std::make_unique<FunctionNode>(function, std::move(argument));
            }
            return field(token.text);
        }
        default: break;
        }
        // Steps back to the offending token so that the message names it. This also brings
        // position_ back into range when that token was End.
        --position_;
        throw EDatabaseError(QStringLiteral("Expression expected but %1 found").arg(describe(peek())));
    }

    static FunctionNode::Function functionNamed(const QString &name)
    {
        const QString upper = name.toUpper();
        if (upper == QLatin1String("UPPER"))
            return FunctionNode::Upper;
        if (upper == QLatin1String("LOWER"))
            return FunctionNode::Lower;
        if (upper == QLatin1String("TRIM"))
            return FunctionNode::Trim;
        throw EDatabaseError(QStringLiteral("Unknown function '%1'").arg(name));
    }

    static NodePtr numberLiteral(const QString &text)
    {
        bool ok = false;
        const double n = text.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return std::make_unique<LiteralNode>(numberValue(n), text);
    }

    NodePtr field(const QString &name)
    {
        // An unknown name raises EDatabaseError here. The field's kind is fixed from its declared
        // type, not from the values in its rows.
        const int column = data_.fieldIndex(name);
        return std::make_unique<FieldNode>(column, kindOfField(data_.fieldType(column)));
    }

    const DataSet &data_;
    std::vector<Token> tokens_;
    std::size_t position_ = 0;
};

}  // namespace

DataSetFilter::DataSetFilter(const DataSet &Data, const QString &Expression)
{
    // A blank expression leaves root_ empty, and Accepts then lets all rows through.
    if (!Expression.trimmed().isEmpty())
        root_ = Parser(Data, Expression).parse();
}

DataSetFilter::~DataSetFilter() = default;

bool DataSetFilter::Accepts(const DataSet &Data, int Row) const { return !root_ || root_->test(Data, Row); }
