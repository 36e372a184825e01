/*
 * Copies presenter properties to view properties through Qt's meta-object system and manages how
 * long presenters and views live. A change announced with PropertyChanged reaches the bindings of
 * that name; each reads the presenter, converts the value if it has a converter, and walks a
 * dotted path on the view object to set it. A presenter deletes its view when it is destroyed.
 * Release hands the presenter to the purgatory, whose timer deletes it later from the event loop,
 * while GoBack deletes it on the spot.
 */
#include "MvpFramework.h"

#include <foundation/HalvikError.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFont>
#include <QMetaProperty>
#include <QWidget>

#include <algorithm>

namespace {

[[noreturn]] void NoProperty(const QString &owner, const QString &name)
{
    throw EZvException(QStringLiteral("Property \"%1\" not found on %2").arg(name, owner));
}

// An exact match wins. Otherwise the first name that differs only in letter case is taken, and
// since inherited properties have the lower indexes, a base class's comes first. An invalid
// QMetaProperty means not found; dynamic properties are not seen.
QMetaProperty FindProperty(const QMetaObject *meta, const QString &name)
{
    const QByteArray exact = name.toLatin1();
    int i = meta->indexOfProperty(exact.constData());
    if (i >= 0)
        return meta->property(i);
    for (i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return QMetaProperty();
}

QVariant ReadObjectProperty(QObject *obj, const QString &name)
{
    const QMetaProperty p = FindProperty(obj->metaObject(), name);
    if (!p.isValid())
        NoProperty(QString::fromLatin1(obj->metaObject()->className()), name);
    return p.read(obj);
}

void WriteObjectProperty(QObject *obj, const QString &name, const QVariant &value)
{
    const QMetaProperty p = FindProperty(obj->metaObject(), name);
    // A read-only property is reported in the same way as a missing one.
    if (!p.isValid() || !p.isWritable())
        NoProperty(QString::fromLatin1(obj->metaObject()->className()), name);
    if (!p.write(obj, value))
        throw EZvException(QStringLiteral("Cannot set property \"%1\" to %2").arg(name, value.toString()));
}

// Value-type properties (fonts, gadgets) are changed on a copy that is then
// written back to the object that holds them.
QVariant SetOnValue(QVariant holder, const QStringList &parts, int i, const QVariant &value)
{
    const QString &name = parts[i];
    const bool last = i == parts.size() - 1;
    // QFont has setters but no meta properties, so its parts are matched by name here, and a path
    // must end at them.
    if (holder.typeId() == QMetaType::QFont) {
        if (!last)
            NoProperty(QStringLiteral("QFont"), name);
        QFont f = holder.value<QFont>();
        const QString n = name.toLower();
        if (n == QLatin1String("size") || n == QLatin1String("pointsize"))
            f.setPointSizeF(value.toDouble());
        else if (n == QLatin1String("family"))
            f.setFamily(value.toString());
        else if (n == QLatin1String("bold"))
            f.setBold(value.toBool());
        else if (n == QLatin1String("italic"))
            f.setItalic(value.toBool());
        else if (n == QLatin1String("pixelsize"))
            f.setPixelSize(value.toInt());
        else
            NoProperty(QStringLiteral("QFont"), name);
        return QVariant::fromValue(f);
    }
    const QMetaObject *gadget = holder.metaType().metaObject();
    if (!gadget)
        NoProperty(QString::fromLatin1(holder.typeName()), name);
    const QMetaProperty p = FindProperty(gadget, name);
    if (!p.isValid())
        NoProperty(QString::fromLatin1(gadget->className()), name);
    // Each level changes a copy of its part and returns it, so the new value travels back up
    // through the enclosing holders.
    QVariant sub = last ? value : SetOnValue(p.readOnGadget(holder.constData()), parts, i + 1, value);
    p.writeOnGadget(holder.data(), sub);
    return holder;
}

// Follows the path one part per call. For "Font.Size" with 12, the first part reads the font,
// SetOnValue returns a copy at 12 points, and that copy is written to the font property. A part
// that holds a QObject pointer is entered instead, and nothing is written back to its holder.
void SetOnObject(QObject *obj, const QStringList &parts, int i, const QVariant &value)
{
    if (i == parts.size() - 1) {
        WriteObjectProperty(obj, parts[i], value);
        return;
    }
    const QVariant child = ReadObjectProperty(obj, parts[i]);
    if (child.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
        QObject *next = child.value<QObject *>();
        if (!next)
            throw EZvException(QStringLiteral("Property \"%1\" holds no object").arg(parts[i]));
        SetOnObject(next, parts, i + 1, value);
        return;
    }
    // The value read above is a copy, so without this write the change would be lost; the holding
    // property must therefore be writable.
    WriteObjectProperty(obj, parts[i], SetOnValue(child, parts, i + 1, value));
}

} // namespace

// ---- bindings ----------------------------------------------------------------------------

TPropertyBinding::TPropertyBinding(QObject *ASource, QString APropName, std::unique_ptr<TConverterValue> AConverter,
                                   QString ABindPropName)
    : FSource(ASource), FPropName(std::move(APropName)), FBindPropName(std::move(ABindPropName)),
      FConverter(std::move(AConverter))
{
}

void TPropertyBinding::Apply(QObject *APresenter)
{
    if (!FSource)
        return;
    QVariant v = ReadObjectProperty(APresenter, FBindPropName);
    if (FConverter)
        v = FConverter->Convert(v);
    SetOnObject(FSource.data(), FPropName.split(QLatin1Char('.')), 0, v);
}

void TBindingList::Add(QObject *ASource, const QString &APropName, const QString &ABindPropName)
{
    Add(ASource, APropName, nullptr, ABindPropName);
}

void TBindingList::Add(QObject *ASource, const QString &APropName, std::unique_ptr<TConverterValue> AConverter,
                       const QString &ABindPropName)
{
    CheckTrue(ASource != nullptr, QStringLiteral("Binding source missing"));
    CheckTrue(!APropName.trimmed().isEmpty() && !ABindPropName.trimmed().isEmpty(),
              QStringLiteral("Binding property name missing"));
    FPropertyList.push_back(std::make_unique<TPropertyBinding>(ASource, APropName.trimmed(), std::move(AConverter),
                                                               ABindPropName.trimmed()));
    // This first Apply runs even while the list is disabled.
    FPropertyList.back()->Apply(FPresenter);
}

void TBindingList::PropertyChanged(const QString &APropName)
{
    // Changes announced while disabled are dropped, not queued, so enabling the list again does
    // not catch up on them.
    if (!FEnable)
        return;
    // This comparison is case-sensitive, unlike the property lookup: a binding made for "caption"
    // is not applied when "Caption" is announced.
    for (const auto &b : FPropertyList)
        if (b->BindPropName() == APropName)
            b->Apply(FPresenter);
}

void TAbstractBindingEvent::Binding(QObject *AControl, QObject *AParameter)
{
    CheckTrue(AControl != nullptr, QStringLiteral("Binding control missing"));
    const QMetaObject *meta = AControl->metaObject();
    int signal = meta->indexOfSignal("clicked()");
    if (signal < 0)
        signal = meta->indexOfSignal("clicked(bool)");
    CheckTrue(signal >= 0, QStringLiteral("The control has no click"));
    FControl = AControl;
    FParameter.reset(AParameter);
    // The unique_ptr now owns the parameter, and a QObject parent would delete it a second time.
    if (AParameter)
        AParameter->setParent(nullptr);
    // Owned by the control: the binding goes when the control goes.
    setParent(AControl);
    // The signal is known only by its index at run time, so the slot is looked up by index too;
    // renaming OnClicked means changing this string.
    const int slot = metaObject()->indexOfMethod("OnClicked()");
    QMetaObject::connect(AControl, signal, this, slot);
}

void TBindingEvent::DoBindEvent()
{
    if (FBindEvent)
        FBindEvent(Parameter());
    if (FBindFunc)
        FBindFunc(Parameter());
}

// ---- deferred free ------------------------------------------------------------------------------

TPurgatory::TPurgatory()
{
    FTimer.setInterval(10);
    connect(&FTimer, &QTimer::timeout, this, &TPurgatory::Clear);
}

TPurgatory::~TPurgatory()
{
    // Set before Clear, so that an Add from a destructor running there cannot start the timer
    // again.
    FDestroying = true;
    FTimer.stop();
    Clear();
}

void TPurgatory::Add(QObject *Instance)
{
    if (!Instance || Contains(Instance))
        return;
    FInstanceList.emplace_back(Instance);
    connect(Instance, &QObject::destroyed, this, &TPurgatory::Forget);
    // A running timer is not restarted, so an object added later joins the current round and may
    // wait less than 10 ms.
    if (!FDestroying && !FTimer.isActive())
        FTimer.start();
}

void TPurgatory::Remove(QObject *Instance)
{
    if (!Instance)
        return;
    disconnect(Instance, &QObject::destroyed, this, &TPurgatory::Forget);
    Forget(Instance);
}

void TPurgatory::Forget(QObject *Instance)
{
    // QObject clears its QPointers before it emits destroyed(), so an object that died elsewhere
    // is found by the null test; the comparison serves Remove, whose object is still alive.
    FInstanceList.erase(std::remove_if(FInstanceList.begin(), FInstanceList.end(),
                                       [&](const QPointer<QObject> &p) { return p.isNull() || p == Instance; }),
                        FInstanceList.end());
    if (FInstanceList.empty())
        FTimer.stop();
}

bool TPurgatory::Contains(QObject *Instance) const
{
    return std::any_of(FInstanceList.begin(), FInstanceList.end(),
                       [&](const QPointer<QObject> &p) { return p == Instance; });
}

void TPurgatory::Clear()
{
    std::vector<QPointer<QObject>> waiting;
    // Destructors run below may call Add or Remove, so the loop works on its own list. Objects
    // added meanwhile wait for the next tick, and one deleted along with another shows up as a
    // null pointer.
    waiting.swap(FInstanceList);
    for (QPointer<QObject> &p : waiting) {
        if (!p)
            continue;
        disconnect(p.data(), &QObject::destroyed, this, &TPurgatory::Forget);
        delete p.data();
    }
    if (FInstanceList.empty())
        FTimer.stop();
}

TPurgatory &Purgatory()
{
    // Owned by the application so that waiting windows are freed while the
    // window system still exists.
    static QPointer<TPurgatory> purgatory;
    // The QPointer turns null when the application deletes the holder, and a later call then makes
    // a new one.
    if (!purgatory) {
        purgatory = new TPurgatory;
        if (QCoreApplication::instance())
            purgatory->setParent(QCoreApplication::instance());
    }
    return *purgatory;
}

// ---- presenter ----------------------------------------------------------------------------------

TMVPPresenter::TMVPPresenter(QObject *AOwner) : QObject(AOwner), FBindingList(this)
{
}

TMVPPresenter::~TMVPPresenter()
{
    // Set before the view is deleted, so that a Release called from the view's destructor does not
    // queue a presenter that is already being destroyed.
    FCallingFreeNotify = true;
    delete FViewObject.data();
}

void TMVPPresenter::CreateView(QObject *AParent)
{
    IMVPView *view = DoCreateView(AParent);
    CheckTrue(view != nullptr, QStringLiteral("The presenter made no view"));
    auto *object = dynamic_cast<QObject *>(view);
    CheckTrue(object != nullptr, QStringLiteral("The view is not a component"));
    // FView gives the interface, while FViewObject notices when the view is deleted; View()
    // returns the first only while the second is set. Both are set before the calls below, which
    // may use them.
    FView = view;
    FViewObject = object;
    view->SetPresenter(this);
    DoViewCreated();
}

void TMVPPresenter::Show()
{
    DoShow();
}

void TMVPPresenter::DoShow()
{
    auto *w = qobject_cast<QWidget *>(FViewObject.data());
    if (!w)
        return;
    if (w->isWindow()) {
        if (auto *dialog = qobject_cast<QDialog *>(w)) {
            // Blocks until the dialog closes. The purgatory's timer can fire in this loop and
            // delete the presenter, so no member may be used afterwards.
            dialog->exec();
            return;
        }
        w->setWindowModality(Qt::ApplicationModal);
    }
    w->show();
}

void TMVPPresenter::CloseView()
{
    auto *w = qobject_cast<QWidget *>(FViewObject.data());
    if (!w)
        return;
    // Closing a dialog also ends its exec() loop in DoShow.
    if (w->isWindow())
        w->close();
    else
        w->setVisible(false);
}

void TMVPPresenter::GoBack()
{
    // The view goes too, so the presenter must be on the heap, and neither it nor the view may be
    // used after this call.
    delete this;
}

void TMVPPresenter::Release()
{
    if (FCallingFreeNotify)
        return;
    // Repeated calls are harmless, as Add ignores an object already waiting. Released() is true
    // from here on, although the presenter still exists until the timer fires.
    Purgatory().Add(this);
    FCallingRelease = true;
}

void TMVPPresenter::Binding(QObject *ASource, const QString &APropName, const QString &ABindPropName)
{
    FBindingList.Add(ASource, APropName, ABindPropName);
}

void TMVPPresenter::Binding(QObject *ASource, const QString &APropName, std::unique_ptr<TConverterValue> AConvert,
                            const QString &ABindPropName)
{
    FBindingList.Add(ASource, APropName, std::move(AConvert), ABindPropName);
}

void TMVPPresenter::PropertyChanged(const QString &APropName)
{
    CheckTrue(!APropName.isEmpty(), QStringLiteral("Property name missing"));
    FBindingList.PropertyChanged(APropName);
}

bool TMVPPresenter::CanExecuteKeyEvent(TMVPKeyType)
{
    return true;
}
