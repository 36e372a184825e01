/*
 * Checks presenters, their views and the bindings between them. CreateView has a presenter make
 * its view and hand itself to it; from then on the presenter frees the view, and PropertyChanged
 * carries its properties into bound widgets. Release does not free at once but puts the presenter
 * into Purgatory, which is emptied later while the test waits. The moc file included at the end is
 * needed because a class with Q_OBJECT is declared in this source file.
 */
#include <foundation/HalvikError.h>
#include "ZvLocalService.h"
#include <foundation_ui/MvpFramework.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TTestView : public QWidget, public IMVPView
{
public:
    explicit TTestView(QWidget *parent) : QWidget(parent)
    {
        auto *l = new QVBoxLayout(this);
        Button = new QPushButton(QStringLiteral("go"), this);
        Label = new QLabel(QStringLiteral("x"), this);
        l->addWidget(Button);
        l->addWidget(Label);
    }
    void SetPresenter(IMVPPresenter *APresenter) override { Presenter = APresenter; }
    IMVPPresenter *Presenter = nullptr;
    QPushButton *Button;
    QLabel *Label;
};

class TTestPresenter : public TMVPPresenter
{
    Q_OBJECT
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    using TMVPPresenter::TMVPPresenter;
    int TextSize() const { return FTextSize; }
    void SetTextSize(int v)
    {
        FTextSize = v;
        // This call makes the bindings carry the new value to the view; without it the label would
        // keep its old size.
        PropertyChanged(QStringLiteral("TextSize"));
    }
    QString Caption = QStringLiteral("Hello");
    TTestView *TheView() const { return static_cast<TTestView *>(ViewObject()); }
    int Created = 0;

protected:
    IMVPView *DoCreateView(QObject *AParent) override { return new TTestView(qobject_cast<QWidget *>(AParent)); }
    void DoViewCreated() override { ++Created; }

private:
    int FTextSize = 11;
};

class TNoViewPresenter : public TMVPPresenter
{
protected:
    IMVPView *DoCreateView(QObject *) override { return nullptr; }
};

bool WaitUntil(const std::function<bool()> &cond)
{
    return zvtest::WaitFor(cond);
}

} // namespace

TEST(MvpFramework, CreateViewAndShow)
{
    QWidget host;
    auto *p = new TTestPresenter;
    p->CreateView(&host);
    ASSERT_NE(p->TheView(), nullptr);
    EXPECT_EQ(p->TheView()->Presenter, p);
    EXPECT_EQ(p->Created, 1);
    // A child's isVisible is true only when its parents are shown as well, so the host comes
    // first.
    host.show();
    p->TheView()->hide();
    p->Show();
    EXPECT_TRUE(p->TheView()->isVisible());
    p->CloseView();
    EXPECT_FALSE(p->TheView()->isVisible());
    QPointer<QWidget> view = p->TheView();
    delete p; // the presenter frees its view
    EXPECT_TRUE(view.isNull());

    TNoViewPresenter bad;
    EXPECT_THROW(bad.CreateView(nullptr), EZvException);
    bad.CloseView(); // no view: nothing
}

TEST(MvpFramework, ViewFreedElsewhereIsForgotten)
{
    TTestPresenter p;
    p.CreateView(nullptr);
    // The view dies without the presenter's doing. The presenter must drop its pointer, or the
    // calls below and its destructor would use freed memory.
    delete p.TheView();
    EXPECT_EQ(p.View(), nullptr);
    p.CloseView();
    p.Show();
}

TEST(MvpFramework, ReleaseFromOwnClickFreesAfterHandler)
{
    QPointer<TTestPresenter> p = new TTestPresenter;
    p->CreateView(nullptr);
    QPointer<QWidget> view = p->TheView();
    bool aliveAfterRelease = false;
    int released = 0;
    // The handler runs inside the button's own click signal. Freeing the presenter here would free
    // the view and with it the button that is still sending, so after both calls it must be alive,
    // marked as released and held once.
    auto *binding = new TBindingEvent([&](QObject *) {
        p->Release();
        p->Release(); // twice: held once
        released = Purgatory().Count();
        aliveAfterRelease = !p.isNull() && p->Released();
    });
    binding->Binding(p->TheView()->Button);
    p->TheView()->Button->click();
    EXPECT_TRUE(aliveAfterRelease);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(p.isNull());
    // The click itself does not run the event loop, so the presenter is still there until this
    // wait.
    EXPECT_TRUE(WaitUntil([&] { return p.isNull(); }));
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(Purgatory().Count(), 0);
}

TEST(MvpFramework, PurgatoryForgetsObjectsFreedElsewhere)
{
    auto *o = new QObject;
    Purgatory().Add(o);
    Purgatory().Add(nullptr);
    EXPECT_TRUE(Purgatory().Contains(o));
    delete o;
    EXPECT_EQ(Purgatory().Count(), 0);
    auto *kept = new QObject;
    Purgatory().Add(kept);
    // Remove gives the object up without freeing it, so the test deletes it below.
    Purgatory().Remove(kept);
    EXPECT_FALSE(Purgatory().Contains(kept));
    delete kept;
}

TEST(MvpFramework, PropertyBindingsFollowPaths)
{
    TTestPresenter p;
    p.CreateView(nullptr);
    QLabel *label = p.TheView()->Label;
    p.Binding(label, QStringLiteral("Font.Size"), QStringLiteral("TextSize"));
    EXPECT_EQ(label->font().pointSizeF(), 11.0); // applied when added
    p.SetTextSize(20);
    EXPECT_EQ(label->font().pointSizeF(), 20.0);

    // Spaces around the path do not count. The converter gets the source value before it is
    // written to the label.
    p.Binding(label, QStringLiteral(" Text "),
              std::make_unique<TFuncConverter>([](const QVariant &v) { return QVariant(v.toString().toUpper()); }),
              QStringLiteral("Caption"));
    EXPECT_EQ(label->text(), QStringLiteral("HELLO"));

    p.BindingList().SetEnable(false);
    // With the list off, 30 is stored in the presenter but not passed on, so the label stays at
    // 20.
    p.SetTextSize(30);
    EXPECT_EQ(label->font().pointSizeF(), 20.0);
    p.BindingList().SetEnable(true);

    EXPECT_THROW(p.Binding(nullptr, QStringLiteral("Text"), QStringLiteral("Caption")), EZvException);
    EXPECT_THROW(p.Binding(label, QStringLiteral(" "), QStringLiteral("Caption")), EZvException);
    EXPECT_THROW(p.Binding(label, QStringLiteral("NoSuch"), QStringLiteral("Caption")), EZvException);
    EXPECT_THROW(p.PropertyChanged(QString()), EZvException);
    EXPECT_TRUE(p.CanExecuteKeyEvent(ktHardwareBack));
}

TEST(MvpFramework, ClickBindingPassesParameterAndDiesWithControl)
{
    auto *button = new QPushButton;
    QStringList calls;
    auto *param = new QObject;
    param->setObjectName(QStringLiteral("param"));
    auto *b = new TBindingEvent([&](QObject *o) { calls << "event:" + o->objectName(); },
                                [&](QObject *o) { calls << "func:" + o->objectName(); });
    QPointer<QObject> bp = b;
    b->Binding(button, param);
    button->click();
    EXPECT_EQ(calls, QStringList({"event:param", "func:param"}));
    // The binding goes with its control, so the test must not delete b itself.
    delete button;
    EXPECT_TRUE(bp.isNull());
    QObject plain;
    // A plain QObject has no click to bind to. With both attempts refused no control owns c, so
    // the test frees it.
    auto *c = new TBindingEvent(nullptr);
    EXPECT_THROW(c->Binding(&plain), EZvException);
    EXPECT_THROW(c->Binding(nullptr), EZvException);
    delete c;
}

#include "MvpFrameworkTest.moc"
