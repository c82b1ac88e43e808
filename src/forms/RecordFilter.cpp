/*
 * Compiles a filter text into a tree of conditions once, then tests rows of a data set against it.
 * The constructor runs the text through tokenize and Parser, so a syntax error surfaces there as
 * EConvertError and not while rows are tested. Matches then walks the finished tree with evaluate,
 * which reads field values through valueOf and leaves the comparing to compare.
 */
#include "forms/RecordFilter.h"

#include "db/DataSet.h"
#include "platform/Errors.h"

#include <QList>
#include <QVariant>

// Kind decides which members count: And and Or use a and b, Not uses a alone, IsNull and IsNotNull
// use left, and Compare uses op, left and right.
struct TRecordFilter::Node {
    enum Kind { And, Or, Not, Compare, IsNull, IsNotNull };
    struct Operand {
        bool isField = false;
        QString field;
        QVariant value;  // a literal: text, number or null
    };

    Kind kind = Compare;
    QString op;  // of a comparison
    Operand left;
    Operand right;
    std::unique_ptr<Node> a;
    std::unique_ptr<Node> b;
};

namespace {

using Node = TRecordFilter::Node;

// Keywords such as AND or NULL have no kind of their own: they arrive as Name and the parser
// recognises them by their text.
struct Token {
    enum Kind { End, Name, String, Number, Operator, Open, Close };
    Kind kind = End;
    QString text;
};

// Splits the text from left to right and throws at the first character that fits no token. For
// example, Total>=10 becomes Name "Total", Operator ">=", Number "10" and End.
QList<Token> tokenize(const QString &text)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const auto fail = [&text] { throw EConvertError(QStringLiteral("Filtro no válido: %1").arg(text)); };
    while (i < text.size()) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            tokens.append({c == QLatin1Char('(') ? Token::Open : Token::Close, QString(c)});
            ++i;
        } else if (c == QLatin1Char('\'')) {
            QString value;
            ++i;
            for (;;) {
                if (i >= text.size())
                    fail();
                if (text[i] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote inside the text, so 'it''s' yields
                    // it's; a single quote ends the literal.
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            tokens.append({Token::String, value});
        } else if (c == QLatin1Char('[')) {
            // Everything up to the next bracket belongs to the name, which lets field names
            // contain spaces or signs.
            const qsizetype close = text.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                fail();
            tokens.append({Token::Name, text.mid(i + 1, close - i - 1)});
            i = close + 1;
        } else if (QStringLiteral("=<>!").contains(c)) {
            QString op(c);
            const QChar after = i + 1 < text.size() ? text[i + 1] : QChar();
            if ((c == QLatin1Char('<') && (after == QLatin1Char('=') || after == QLatin1Char('>'))) ||
                ((c == QLatin1Char('>') || c == QLatin1Char('!')) && after == QLatin1Char('=')))
                op += after;
            i += op.size();
            // Both spellings of "not equal" become "<>", the one that compare() tests for. The
            // index has already moved past the operator.
            if (op == QLatin1String("!="))
                op = QStringLiteral("<>");
            if (op == QLatin1String("!"))
                fail();
            // A minus sign or a dot starts a number only when a digit follows. There is no
            // subtraction: in A-5 the parser meets the number -5 where it expects an operator, and
            // refuses the filter.
            tokens.append({Token::Operator, op});
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i + 1 < text.size() &&
                                   text[i + 1].isDigit())) {
            qsizetype end = i + 1;
            while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.')))
                ++end;
            tokens.append({Token::Number, text.mid(i, end - i)});
            i = end;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype end = i + 1;
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == QLatin1Char('_')))
                ++end;
            tokens.append({Token::Name, text.mid(i, end - i)});
            i = end;
        } else {
            fail();
        }
    }
    // The closing End token lets the parser peek without checking for the end of the list.
    tokens.append({Token::End, QString()});
    return tokens;
}

// Recursive descent with one method per precedence level: orExpression calls andExpression, which
// calls factor. Each leaves position_ at the first token it did not use.
class Parser {
public:
    Parser(const QString &text) : text_(text), tokens_(tokenize(text)) {}

    std::unique_ptr<Node> parse()
    {
        std::unique_ptr<Node> root = orExpression();
        // Leftover tokens mean a malformed filter: in A=1 B=2 the tree is complete after the 1,
        // and B is refused here.
        if (peek().kind != Token::End)
            fail();
        return root;
    }

private:
    [[noreturn]] void fail() const { throw EConvertError(QStringLiteral("Filtro no válido: %1").arg(text_)); }
    const Token &peek() const { return tokens_[position_]; }
    // Taking End moves position_ past the list, so a caller that gets End must fail at once and
    // not peek again.
    Token take() { return tokens_[position_++]; }
    bool takeWord(const char *word)
    {
        if (peek().kind == Token::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            ++position_;
            return true;
        }
        return false;
    }

    static std::unique_ptr<Node> join(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->a = std::move(a);
        node->b = std::move(b);
        return node;
    }

    // AND binds tighter than OR because its operands are gathered one level down: A=1 OR B=2 AND
    // C=3 becomes Or(A=1, And(B=2, C=3)).
    std::unique_ptr<Node> orExpression()
    {
        std::unique_ptr<Node> node = andExpression();
        while (takeWord("OR"))
            node = join(Node::Or, std::move(node), andExpression());
        return node;
    }

    std::unique_ptr<Node> andExpression()
    {
        std::unique_ptr<Node> node = factor();
        while (takeWord("AND"))
            node = join(Node::And, std::move(node), factor());
        return node;
    }

    std::unique_ptr<Node> factor()
    {
        // NOT applies to the next factor alone, so NOT A=1 AND B=2 means (NOT A=1) AND B=2.
        if (takeWord("NOT"))
            return join(Node::Not, factor(), nullptr);
        if (peek().kind == Token::Open) {
            take();
            std::unique_ptr<Node> node = orExpression();
            if (take().kind != Token::Close)
                fail();
            return node;
        }
        auto node = std::make_unique<Node>();
        node->left = operand();
        if (takeWord("IS")) {
            node->kind = takeWord("NOT") ? Node::IsNotNull : Node::IsNull;
            if (!takeWord("NULL"))
                fail();
            return node;
        }
        // A condition needs an operator here; a field name standing alone is refused, even for a
        // boolean field.
        const Token op = take();
        if (op.kind != Token::Operator)
            fail();
        node->kind = Node::Compare;
        node->op = op.text;
        node->right = operand();
        return node;
    }

    Node::Operand operand()
    {
        const Token token = take();
        Node::Operand result;
        switch (token.kind) {
        case Token::String: result.value = token.text; break;
        case Token::Number: result.value = token.text.toDouble(); break;
        case Token::Name:
            // An unquoted NULL leaves the value an invalid QVariant, which counts as null; 'NULL'
            // in quotes is ordinary text.
            if (token.text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
                break;
            result.isField = true;
            result.field = token.text;
            break;
        default: fail();
        }
        return result;
    }

    QString text_;
    QList<Token> tokens_;
    int position_ = 0;
};

QVariant valueOf(const Node::Operand &operand, const DataSet &data, int row)
{
    if (!operand.isField)
        return operand.value;
    // The field is looked up by name at evaluation, so the tree does not depend on the order of
    // the fields.
    return data.value(row, data.fieldIndex(operand.field));
}

bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    // Booleans count as numbers, so a true field equals 1 and a false one equals 0.
    case QMetaType::Bool: return true;
    default: return false;
    }
}

bool compare(const QString &op, const QVariant &left, const QVariant &right, bool rightIsLiteral)
{
    // A null on either side makes the comparison false, even with "<>". NOT simply reverses that,
    // so NOT A=1 accepts a row where A is null while A<>1 rejects it.
    if (left.isNull() || right.isNull())
        return false;
    int order;
    // One number is enough to compare as numbers: the text '10' is greater than 9, although as
    // text it would sort before it. Text that does not convert makes the result false for all
    // operators.
    if (isNumber(left) || isNumber(right)) {
        bool okLeft = false;
        bool okRight = false;
        const double a = left.toDouble(&okLeft);
        const double b = right.toDouble(&okRight);
        if (!okLeft || !okRight)
            return false;
        order = a < b ? -1 : a > b ? 1 : 0;
    } else {
        const QString a = left.toString();
        const QString b = right.toString();
        // A trailing asterisk in a literal on the right means "starts with": City='Ma*' accepts
        // Madrid, and "<>" reverses it. With other operators, or when the asterisk comes from a
        // field, it is an ordinary character. Text comparison is case-sensitive.
        if (rightIsLiteral && (op == QLatin1String("=") || op == QLatin1String("<>")) && b.endsWith(QLatin1Char('*'))) {
            const bool starts = a.startsWith(b.chopped(1));
            return op == QLatin1String("=") ? starts : !starts;
        }
        order = a.compare(b);
    }
    if (op == QLatin1String("="))
        return order == 0;
    if (op == QLatin1String("<>"))
        return order != 0;
    if (op == QLatin1String("<"))
        return order < 0;
    if (op == QLatin1String(">"))
        return order > 0;
    if (op == QLatin1String("<="))
        return order <= 0;
    return order >= 0;  // ">="
}

bool evaluate(const Node &node, const DataSet &data, int row)
{
    switch (node.kind) {
    // The right side is evaluated only if the left has not settled the result.
    case Node::And: return evaluate(*node.a, data, row) && evaluate(*node.b, data, row);
    case Node::Or: return evaluate(*node.a, data, row) || evaluate(*node.b, data, row);
    case Node::Not: return !evaluate(*node.a, data, row);
    case Node::IsNull: return valueOf(node.left, data, row).isNull();
    case Node::IsNotNull: return !valueOf(node.left, data, row).isNull();
    case Node::Compare:
        return compare(node.op, valueOf(node.left, data, row), valueOf(node.right, data, row), !node.right.isField);
    }
    return false;
}

}  // namespace

TRecordFilter::TRecordFilter(const QString &Expression) : root_(Parser(Expression).parse()) {}

// Defaulted here, where Node is complete, because destroying the tree needs its full definition.
TRecordFilter::~TRecordFilter() = default;
// The moved-from filter gives up its tree, and Matches dereferences root_ unchecked, so assign to
// that filter before using it again.
TRecordFilter::TRecordFilter(TRecordFilter &&) noexcept = default;
TRecordFilter &TRecordFilter::operator=(TRecordFilter &&) noexcept = default;

bool TRecordFilter::Matches(const DataSet &Data, int Row) const { return evaluate(*root_, Data, Row); }
