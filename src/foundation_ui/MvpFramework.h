#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

/**
 * A small model-view-presenter framework. A presenter (logic and state) makes
 * its view (a window or a widget), hands itself to it, shows and closes it,
 * and may release itself from inside one of its own handlers: the deferred-
 * free holder frees it shortly after the handler has returned. Presenter
 * properties can be bound to view properties, view clicks to presenter code.
 * Main thread only.
 */

class IMVPPresenter;

class IMVPView
{
public:
    virtual ~IMVPView() = default;
    virtual void SetPresenter(IMVPPresenter *APresenter) = 0;
};

class IMVPPresenter
{
public:
    virtual ~IMVPPresenter() = default;
    virtual void CreateView(QObject *AParent) = 0;
};

enum TMVPKeyType { ktHardwareBack };

/** Turns a presenter value into the value a view property takes. */
class TConverterValue
{
public:
    virtual ~TConverterValue() = default;
    virtual QVariant Convert(const QVariant &AValue) = 0;
};

class TFuncConverter : public TConverterValue
{
public:
    explicit TFuncConverter(std::function<QVariant(const QVariant &)> f) : FFunc(std::move(f)) {}
    QVariant Convert(const QVariant &AValue) override { return FFunc(AValue); }

private:
    std::function<QVariant(const QVariant &)> FFunc;
};

/** One presenter property shown in a view property. PropName may be a path
 *  ("Font.Size"); names are matched ignoring letter case. */
class TPropertyBinding
{
public:
    TPropertyBinding(QObject *ASource, QString APropName, std::unique_ptr<TConverterValue> AConverter,
                     QString ABindPropName);
    QObject *Source() const { return FSource.data(); }
    const QString &PropName() const { return FPropName; }
    const QString &BindPropName() const { return FBindPropName; }
    /** Reads the presenter property and sets it on the source; nothing once
     *  the source is gone. Raises EZvException for an unknown property. */
    void Apply(QObject *APresenter);

private:
    QPointer<QObject> FSource;
    QString FPropName;
    QString FBindPropName;
    std::unique_ptr<TConverterValue> FConverter;
};

class TBindingList
{
public:
    explicit TBindingList(QObject *APresenter) : FPresenter(APresenter) {}
    /** Asserts a source and non-empty names; the binding is applied at once. */
    void Add(QObject *ASource, const QString &APropName, const QString &ABindPropName);
    void Add(QObject *ASource, const QString &APropName, std::unique_ptr<TConverterValue> AConverter,
             const QString &ABindPropName);
    /** Applies every binding of that presenter property, in order; nothing
     *  while disabled. */
    void PropertyChanged(const QString &APropName);
    bool Enable() const { return FEnable; }
    void SetEnable(bool v) { FEnable = v; }
    int Count() const { return static_cast<int>(FPropertyList.size()); }

private:
    QObject *FPresenter;
    std::vector<std::unique_ptr<TPropertyBinding>> FPropertyList;
    bool FEnable = true;
};

/** Runs code when a control is clicked. Lives as long as the control. */
class TAbstractBindingEvent : public QObject
{
    Q_OBJECT
public:
    /** AControl must have a clicked signal; AParameter (may be null) is owned. */
    void Binding(QObject *AControl, QObject *AParameter = nullptr);
    QObject *Parameter() const { return FParameter.get(); }

protected:
    virtual void DoBindEvent() = 0;

private Q_SLOTS:
    void OnClicked() { DoBindEvent(); }

private:
    QPointer<QObject> FControl;
    std::unique_ptr<QObject> FParameter;
};

class TBindingEvent : public TAbstractBindingEvent
{
    Q_OBJECT
public:
    using TBindEvent = std::function<void(QObject *AParameter)>;
    explicit TBindingEvent(TBindEvent ABindEvent, TBindEvent ABindFunc = nullptr)
        : FBindEvent(std::move(ABindEvent)), FBindFunc(std::move(ABindFunc)) {}

protected:
    void DoBindEvent() override;

private:
    TBindEvent FBindEvent;
    TBindEvent FBindFunc;
};

/** Frees released objects on the main thread about 10 ms after the code
 *  that released them has returned. */
class TPurgatory : public QObject
{
    Q_OBJECT
public:
    TPurgatory();
    ~TPurgatory() override;
    /** Nothing for null or an object already waiting. */
    void Add(QObject *Instance);
    void Remove(QObject *Instance);
    bool Contains(QObject *Instance) const;
    /** Frees everything waiting now. */
    void Clear();
    int Count() const { return static_cast<int>(FInstanceList.size()); }

private:
    void Forget(QObject *Instance);
    std::vector<QPointer<QObject>> FInstanceList;
    QTimer FTimer;
    bool FDestroying = false;
};

/** The program's one deferred-free holder. */
TPurgatory &Purgatory();

class TMVPPresenter : public QObject, public IMVPPresenter
{
    Q_OBJECT
public:
    explicit TMVPPresenter(QObject *AOwner = nullptr);
    /** Frees the bindings and the view. */
    ~TMVPPresenter() override;

    /** Makes the view (which must be a QObject), tells it its presenter and
     *  runs DoViewCreated. */
    void CreateView(QObject *AParent) override;
    void Show();
    /** A window view is closed, a widget view hidden; nothing without a view. */
    void CloseView();
    /** Frees the presenter at once. */
    virtual void GoBack();
    /** Frees the presenter later, after the current handler has returned. */
    void Release();
    bool Released() const { return FCallingFreeNotify || FCallingRelease; }

    void Binding(QObject *ASource, const QString &APropName, const QString &ABindPropName);
    void Binding(QObject *ASource, const QString &APropName, std::unique_ptr<TConverterValue> AConvert,
                 const QString &ABindPropName);
    /** APropName must not be empty. */
    void PropertyChanged(const QString &APropName);
    TBindingList &BindingList() { return FBindingList; }

    virtual bool CanExecuteKeyEvent(TMVPKeyType AKeyType);

    IMVPView *View() const { return FViewObject ? FView : nullptr; }
    QObject *ViewObject() const { return FViewObject.data(); }

protected:
    virtual IMVPView *DoCreateView(QObject *AParent) = 0;
    /** A window view is shown modally (a dialog runs its own loop), a widget
     *  view is made visible. */
    virtual void DoShow();
    virtual void DoViewCreated() {}

private:
    IMVPView *FView = nullptr;
    QPointer<QObject> FViewObject;
    bool FCallingFreeNotify = false;
    bool FCallingRelease = false;
    TBindingList FBindingList;
};
