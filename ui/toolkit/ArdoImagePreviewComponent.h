#pragma once

// The server's preview of an item: for a template document (type 7) a PDF
// whose pages are laid out singly or as left and right pages side by side,
// for any other item a raster image. The user zooms with a bar of four
// buttons (which sits on none, the left, top, right or bottom side), the
// keys "+" and "-" or a context menu, and pans with the scroll bars, the
// wheel or an Alt-drag. The bar's side is remembered per user through the
// display-state memory. Preview files are downloaded into the "Preview"
// folder of the user's local repository and reused while the server reports
// the same version.

#include "ArdoDisplayStatusManager.h"
#include "ArdoItemContainer.h"
#include "ArdoItemTypes.h"
#include "ArdoPreviewLayout.h"
#include "TwPDFEngine.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>
#include <vector>

class ArdoImagePreviewComponent : public juce::Component, public ArdoItemContainer, public ArdoComponentStatus {
public:
    using PageSides = std::vector<std::pair<int, int>>;  // page number, side code

    enum BarLayout { kBarNone = 0, kBarLeft = 1, kBarTop = 2, kBarRight = 3, kBarBottom = 4 };

    class ImageComponent : public juce::Component, public juce::ScrollBar::Listener {
    public:
        ImageComponent();
        ~ImageComponent() override;

        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
        void paint(juce::Graphics& g) override;
        void resized() override;
        void scrollBarMoved(juce::ScrollBar* bar, double newRangeStart) override;

        bool LoadPdf(const std::wstring& path, bool openOption, const PageSides& pageSides);
        // The content size at zoom 1: the image's plus margins, else the PDF's.
        std::pair<int, int> ContentSize() const;
        bool HasContent() const { return image.isValid() || engine.GetPageCount() > 0; }

        // Page p's top-left corner in the grid, for pages of size (w, h) each.
        struct Slot {
            int column, row;
        };
        std::vector<Slot> PageGrid(int pageCount) const;

        juce::Image image;
        TwPDFEngine engine;
        int contentWidth = 0;
        int contentHeight = 0;
        float zoom = 1.0f;
        double scrollY = 0;
        double scrollX = 0;
        juce::ScrollBar horizontalBar{false};
        juce::ScrollBar verticalBar{true};

    private:
        int fBarThickness;
        bool fPanning = false;
        int fPanOriginX = 0;
        int fPanOriginY = 0;
        PageSides fPageSides;
    };

    class PreviewBar : public juce::Component, public juce::Button::Listener {
    public:
        PreviewBar();
        ~PreviewBar() override;
        void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
        void resized() override;
        void buttonClicked(juce::Button* button) override;

        juce::TextButton zoomIn;
        juce::TextButton zoomOut;
        juce::TextButton fit;
        juce::TextButton oneToOne;
    };

    ArdoImagePreviewComponent();
    ~ArdoImagePreviewComponent() override;

    void SetItem(ArdoItem* item, bool loadNow);
    void Reload();
    void ZoomBy(float step);
    void FitSize();
    void OriginSize();
    void ShowPopupMenu();
    void SetStatusParent(juce::Component* parent) { fStatusParent = parent; }
    void SetStatusEnabled(bool on);

    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    void ItemsModified(const std::vector<ArdoItem*>& items) override;
    void ItemsAdded(const std::vector<ArdoItem*>& items) override { (void)items; }
    void ItemsDeleted(const std::vector<ArdoItem*>& items) override;

    std::wstring GetStatusKey() const override;
    std::wstring GetStatus() override;
    void SetStatus(const std::wstring& status) override;

    // The state, for the owner and tests.
    float GetZoom() const { return fZoom; }
    bool IsFitMode() const { return fFit; }
    bool IsPending() const { return fPending; }
    int GetBarLayout() const { return fBarLayout; }
    int GetVersion() const { return fVersion; }
    const std::wstring& GetPath() const { return fPath; }
    const PageSides& GetPageSides() const { return fPageSides; }
    ImageComponent& GetImageView() { return fImageView; }
    PreviewBar& GetBar() { return fBar; }
    // Chooses a bar layout as the context menu's "Show Bar" items do.
    void ChooseBarLayout(int layout);

private:
    void DownloadPreview();
    std::wstring GetPreviewFolder() const;
    bool LoadPdfOnMessageThread(const std::wstring& path, bool openOption, const PageSides& pageSides);
    bool ApplyPdf(const std::wstring& path, bool openOption, const PageSides& pageSides);
    void Clear();
    void ApplyZoom(float zoom);
    void UpdateButtons(bool oneToOneAlways);
    void ShowBar(int layout);

    ImageComponent fImageView;
    PreviewBar fBar;
    float fZoom = 1.0f;
    bool fRemembering = false;
    bool fPending = false;
    bool fFit = false;
    std::wstring fPath;
    std::wstring fName;
    int fItemType = 0;
    int fItemId = 0;
    int fVersion = 0;
    int fBarLayout = kBarTop;
    PageSides fPageSides;
    juce::Component* fStatusParent = nullptr;
};
