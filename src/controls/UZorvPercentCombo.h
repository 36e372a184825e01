// The zoom box: an editable drop-down of percentages. The text is a number
// followed by "%", limited to the bounds the item list gives; changes reach
// the owner through OnChange or, when that is not set, OnChangeProc.
#pragma once

#include <QComboBox>
#include <QStringList>

#include <functional>

class TPercentComboEdit : public QComboBox
{
    Q_OBJECT
public:
    explicit TPercentComboEdit(QWidget *AParent = nullptr);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    void SetMinValue(int AValue) { FMinValue = AValue; }
    void SetMaxValue(int AValue) { FMaxValue = AValue; }

    /** The number of the text, limited to the bounds; 100 when there is none. */
    int Value() const;
    /** Shows the limited value; reports nothing. */
    void SetValue(int AValue);

    QStringList Items() const;
    /** Replaces the list and takes the bounds from its first and last rows. */
    void SetItems(const QStringList &AItems);

    QString Text() const;
    /** A different text is shown with the caret at its start and reported
     *  while AllowCauseChange holds. */
    void SetText(const QString &AText);

    bool AllowCauseChange() const { return FAllowCauseChange; }
    void SetAllowCauseChange(bool AValue) { FAllowCauseChange = AValue; }

    std::function<void(int)> OnChangeProc;
    std::function<void(QObject *)> OnChange;

    /** The rule the box applies to a typed text: trimmed, cut after the first
     *  "%", leading zeros removed, empty when no digit is left. */
    static QString NormalizeText(const QString &AText);

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    int Limit(int AValue) const;
    void DoChange();
    void CommitText();
    void SelectAllLater(int ADelayMs);

    int FMinValue = -1;
    int FMaxValue = -1;
    int FValue = 0;
    bool FAllowCauseChange = true;
};
