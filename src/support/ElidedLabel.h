#pragma once
// A one-line label that shortens its text with "…" in the middle when it does not fit, instead of
// widening its window; the whole text stays in the tool tip. Used for server names and database paths.

#include <QLabel>

class TElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit TElidedLabel(const QString &Name, QWidget *parent = nullptr);

    void SetFullText(const QString &Text);
    QString FullText() const { return fullText_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Elide();

    QString fullText_;
};
