// The commands other components may apply to a component: shared by the
// components of a kind, never changed for one through another.

#include "ComTestSupport.h"

#include <components/UZorvTextComponent.h>
#include <components/ZvComponentsRegistration.h>

using namespace comtest;

namespace {

class SupportedCmds : public CatalogueSuite
{
protected:
    void SetUp() override
    {
        CatalogueSuite::SetUp();
        ZvRegisterComponents();
    }
    static QStringList Describe(const TInteractiveCommandList &AList)
    {
        QStringList out;
        for (const auto &c : AList)
            for (const auto &p : c->Params)
                out << c->CmdName + QLatin1Char('.') + p->ParamName() + QLatin1Char('=') + p->Value().toString();
        return out;
    }
    static QStringList Names(const TInteractiveCommandList &AList)
    {
        QStringList out;
        for (const auto &c : AList)
            out << c->CmdName;
        return out;
    }
};

} // namespace

TEST_F(SupportedCmds, EachKindNamesItsCommandsWithItsOwnDefaultValues)
{
    const QString base = QStringLiteral("Change Visibility,Move,Scale,Resize,Rotate,Set Color");
    const struct
    {
        const char *Type;
        QString Names;
    } cases[] = {
        {"Button", base},
        // The shape is a text kind: the text base's commands too.
        {"Shape", base + QStringLiteral(",Set Text,Set Text Color")},
        {"Arrow", base + QStringLiteral(",Set Text,Set Text Color")},
        {"AvatarEx", QStringLiteral("Change Visibility,Move,Scale,Resize")},
    };
    for (const auto &c : cases) {
        TZorvComponent *com = NewCom(QString::fromLatin1(c.Type));
        const TInteractiveCommandList &list = com->InteractiveCmdsSupportedView();
        EXPECT_EQ(Names(list).join(QLatin1Char(',')), c.Names) << c.Type;
        if (const TInteractiveCommand *setColor = list.FindByName(QStringLiteral("Set Color")))
            EXPECT_EQ(setColor->GetValue(QStringLiteral("ToValue")).toUInt(), com->GetColor()) << c.Type;
        if (auto *text = qobject_cast<TZorvTextComponent *>(com)) {
            EXPECT_EQ(list.FindByName(QStringLiteral("Set Text"))->GetValue(QStringLiteral("FromValue")).toString(),
                      text->Text());
            EXPECT_EQ(list.FindByName(QStringLiteral("Set Text Color"))->GetValue(QStringLiteral("ToValue")).toUInt(),
                      text->TextColor());
        }
        // Asking for the list to change gives the same commands.
        EXPECT_EQ(Describe(com->InteractiveCmdsSupported()),
                  Describe(NewCom(QString::fromLatin1(c.Type))->InteractiveCmdsSupportedView()))
            << c.Type;
    }
}

TEST_F(SupportedCmds, AChangeOnOneComponentStaysWithIt)
{
    TZorvComponent *a = NewCom(QStringLiteral("Arrow")), *b = NewCom(QStringLiteral("Arrow"));
    // One list for the kind's components.
    EXPECT_EQ(&a->InteractiveCmdsSupportedView(), &b->InteractiveCmdsSupportedView());
    const QStringList before = Describe(b->InteractiveCmdsSupportedView());
    a->InteractiveCmdsSupported().AssignParam(QStringLiteral("Move"), QStringLiteral("ByX"), 5);
    a->InteractiveCmdsSupported().RemoveCmd(QStringLiteral("Rotate"));
    a->InteractiveCmdsSupported().FindByName(QStringLiteral("Set Text"))->SetValue(QStringLiteral("ToValue"),
                                                                                 QStringLiteral("changed"));
    const TInteractiveCommandList &mine = a->InteractiveCmdsSupportedView();
    EXPECT_EQ(mine.FindByName(QStringLiteral("Move"))->GetValue(QStringLiteral("ByX")).toInt(), 5);
    EXPECT_EQ(mine.FindByName(QStringLiteral("Rotate")), nullptr);
    EXPECT_EQ(mine.FindByName(QStringLiteral("Set Text"))->GetValue(QStringLiteral("ToValue")).toString(),
              QStringLiteral("changed"));
    // Neither the other component nor a new one sees it.
    EXPECT_EQ(Describe(b->InteractiveCmdsSupportedView()), before);
    EXPECT_EQ(Describe(NewCom(QStringLiteral("Arrow"))->InteractiveCmdsSupportedView()), before);
    // Nor does the one that changed it, once freed and built again.
    Root.reset();
    SetUp();
    EXPECT_EQ(Describe(NewCom(QStringLiteral("Arrow"))->InteractiveCmdsSupportedView()), before);
}

TEST_F(SupportedCmds, CommandsNamedAtAnotherColourOrTextAreAnotherList)
{
    TZorvComponent *a = NewCom(QStringLiteral("Shape"));
    TZorvComponent *b = NewCom(QStringLiteral("Shape"));
    b->SetColor(a->GetColor() ^ 0x00FFFFFFu);
    // The values are those of construction: a later colour change leaves the list.
    EXPECT_EQ(&a->InteractiveCmdsSupportedView(), &b->InteractiveCmdsSupportedView());
    // Named again at the new colour: b's own list, a keeps its value.
    b->InteractiveCmdsSupported().InitSetColorCmd(b->GetColor());
    EXPECT_EQ(b->InteractiveCmdsSupportedView().FindByName(QStringLiteral("Set Color"))->GetValue(QStringLiteral("ToValue")).toUInt(),
              b->GetColor());
    EXPECT_EQ(a->InteractiveCmdsSupportedView().FindByName(QStringLiteral("Set Color"))->GetValue(QStringLiteral("ToValue")).toUInt(),
              a->GetColor());
}
