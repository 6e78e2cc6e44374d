#pragma once
// Renderers of stand-alone edit controls: multi-line text, rich text and
// image lists, each under a band that shows the control's validation message.
#include "Frameworks/Core/Containers/Notification.h"
#include "Frameworks/PresentationRendering/Classes/Renderers.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;

namespace Vek {

class TVfpEditControl;
class TVfpImageList;
class TVfpImageListItem;
class TVprToolBar;
class TVprToolItem;

// Panel colours of a validation message by severity (0xRRGGBB).
QColor ValidationMessageColor(std::uint8_t severity);

// Shows an edit control: the message band and, below it, the editor that the
// control's descriptor asks for.
class TVprEditControlRenderer : public TVprAbstractRenderer {
public:
    TVprEditControlRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprEditControlRenderer() override;

    QFrame* MessagePanel() const { return FPanel; }
    QLabel* MessageLabel() const { return FLabel; }
    TVprAbstractRenderer* InnerRenderer() const { return FInner; }
    int GetPreferredHeight() const override;

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;
    void ReleaseChildren() override;

private:
    void OnMessageInserted(TObject* sender, const TVfcNotification& notification);
    void OnMessageRemoved(TObject* sender, const TVfcNotification& notification);

    TVfpEditControl* FEditControl;
    QFrame* FPanel = nullptr;
    QLabel* FLabel = nullptr;
    TVprAbstractRenderer* FInner = nullptr;
    TVfcSubscription FInserted;
    TVfcSubscription FRemoved;
};

// Multi-line text.
class TVprTextEditRenderer : public TVprAbstractRenderer {
public:
    TVprTextEditRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprTextEditRenderer() override;

    QPlainTextEdit* Memo() const;
    int GetPreferredHeight() const override;
    // Corrects the memo's text and stores it when it differs from the model.
    void Store();

protected:
    QWidget* CreateControl() override;
    void Init() override;
    void ModelChanged(const TVfcNotification& notification) override;
    void Release() override;

private:
    class TKeys;
    bool KeyPressed(QKeyEvent* event);
    void LoadText();

    TVfpEditControl* FEditControl;
    std::unique_ptr<TKeys> FKeys;
};

// A control with a tool bar above it (none while read-only).
class TVprTooledRenderer : public TVprAbstractRenderer {
public:
    TVprToolBar* ToolBar() const { return FToolBar; }
    bool ReadOnly() const { return FReadOnly; }
    int GetPreferredHeight() const override;

protected:
    TVprTooledRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model, bool readOnly);
    QWidget* CreateControl() override;
    void Init() override;
    TVprToolItem* AddTool(const char* icon, const QString& caption, const QString& hint, const QString& shortCut,
                          QWidget* control, bool beginsGroup = false);

    bool FReadOnly;
    TVprToolBar* FToolBar = nullptr;
};

// Rich text, stored as RTF.
class TVprRichEditRenderer : public TVprTooledRenderer {
public:
    TVprRichEditRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprRichEditRenderer() override;

    QTextEdit* Editor() const { return FEdit; }
    QPushButton* Tool(int index) const { return FTools.at(static_cast<std::size_t>(index)); }
    QComboBox* SizeBox() const { return FSizeBox; }
    QComboBox* ColorBox() const { return FColorBox; }
    // Writes the editor's text into the model when forced, or when it differs
    // from the model's and is not blank.
    void Store(bool force);
    void RefreshTools();
    int GetPreferredHeight() const override;

protected:
    void Init() override;
    void ModelChanged(const TVfcNotification& notification) override;
    void Release() override;

private:
    class TFocus;
    void LoadText();
    void ToolClicked(int index);
    void SizeChosen();
    void ColorChosen();

    TVfpEditControl* FEditControl;
    QTextEdit* FEdit = nullptr;
    std::vector<QPushButton*> FTools;
    QComboBox* FSizeBox = nullptr;
    QComboBox* FColorBox = nullptr;
    std::unique_ptr<TFocus> FFocus;
    bool FEditing = false;
};

// A model image list as a row of cards, each an image over its description;
// unless read-only, with tools to add a picture file and remove the chosen card.
class TVprImageListRenderer : public TVprTooledRenderer {
public:
    TVprImageListRenderer(TVprApplication& application, TVprAbstractRenderer* parent, TVfpControl* model);
    ~TVprImageListRenderer() override;

    QListWidget* Cards() const { return FCards; }
    QLabel* EmptyLabel() const { return FEmpty; }
    QPushButton* AddButton() const { return FAdd; }
    QPushButton* RemoveButton() const { return FRemove; }
    TVfpImageListItem* ItemOfCard(int row) const;
    QLineEdit* DescriptionOfCard(int row) const;
    int GetPreferredHeight() const override;

    // Asks for the picture file to add; a file dialog unless replaced (tests).
    static std::function<QString(QWidget* parent)> ChooseFile;

    void AddImage();
    void RemoveImage();
    // Opens the card's picture in the desktop's viewer.
    void Preview(int row);

protected:
    void Init() override;
    void Subscribe() override;
    void Unsubscribe() override;

private:
    void AddCard(TVfpImageListItem* item);
    void RemoveCard(TVfpImageListItem* item);
    void DescriptionEdited(TVfpImageListItem* item, const QString& text);
    void UpdateState();
    void OnItemInserted(TObject* sender, const TVfcNotification& notification);
    void OnItemRemoved(TObject* sender, const TVfcNotification& notification);

    TVfpImageList* FList;
    QListWidget* FCards = nullptr;
    QLabel* FEmpty = nullptr;
    QPushButton* FAdd = nullptr;
    QPushButton* FRemove = nullptr;
    TVfcSubscription FInserted;
    TVfcSubscription FRemoved;
};

// Registers the renderers of edit controls, image lists and tool bars with the
// rendering application.
void RegisterEditorRenderers();

} // namespace Vek
