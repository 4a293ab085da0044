// One step of the care centre: the bee close up with one issue, treated with a dragged tool or,
// for the wound, covered with a band-aid chosen from a strip of thirty. When the issue is dealt
// with it tells the care centre once and slides away.
#pragma once

#include <vector>

#include "Classes/Care/CareRoleIssueType.h"
#include "Classes/Care/CareRoleLayerDelegate.h"
#include "Classes/Tools/NailHandler.h"
#include "Classes/Tools/PaperHandler.h"
#include "engine/scene/Layer.h"

class DRScrollView;
class FadeSprite;
class RectMenu;
class TargetRectMoveItem;

namespace engine {
class Ref;
class Sprite;
} // namespace engine

// A mark on the bee: its picture, where it sits on the patient and how large it is.
struct CareOverlaySpot {
    const char* picture;
    float x;
    float y;
    float scale;
};

// A step treated with a tool: its marks, the tool and the handler that works it.
struct CareToolIssueRow {
    CareRoleIssueType type;
    CareOverlaySpot overlays[4]; // the unused ones have no picture
    const char* tool;
    float actionRect[4];  // x, y, w, h in the tool's own points
    bool nail;            // a NailHandler, otherwise a PaperHandler
    const char* particle; // none when null
    float particleX;
    float particleY;
};

class CareRoleLayer : public engine::Layer, public NailHandlerDelegate, public PaperHandlerDelegate {
public:
    static constexpr int kBandageTag = 1000;
    static constexpr int kBandageCount = 30;
    static constexpr float kPatientShift = 1200.0f;
    static constexpr float kBandageDoneDelay = 1.0f;
    static constexpr float kToolDoneDismissDelay = 1.5f;
    static constexpr float kRemoveDelay = 1.2f;
    static constexpr engine::Vec2 kToolHome{864.0f, 416.0f}; // design point

    // Nothing when the layer cannot be made.
    static CareRoleLayer* createWithIssueType(CareRoleIssueType type);
    bool initIssueAndToolWithType(CareRoleIssueType type);

    // Not owned; may be none.
    void setDelegate(CareRoleLayerDelegate* delegate) { m_pDelegate = delegate; }
    void toolsDidWorkDone() override;
    void _onBandageDidSelected(engine::Ref* sender);

    void onEnter() override;

    CareRoleIssueType getIssueType() const { return m_eIssueType; }
    engine::Sprite* getPatient() const { return m_pPatient; }
    engine::Sprite* getBackground() const { return m_pBg; }
    // The tool of a tool step, the chooser of the wound step; nullptr where the step has none.
    TargetRectMoveItem* getTool() const { return m_pTool; }
    DRScrollView* getBandageStrip() const { return m_pBandageStrip; }
    RectMenu* getBandageMenu() const { return m_pBandageMenu; }
    const std::vector<FadeSprite*>& getOverlays() const { return m_vOverlays; }
    // The place the patient settles on once it has slid in.
    const engine::Vec2& getPatientPlace() const { return m_patientPlace; }

private:
    void _initUI();
    void _initCareRoleIssue_Sticks();
    void _initCareRoleIssue_Hurt();
    void _initCareRoleIssue_Dust();
    void _initCareRoleIssue_Dirty();
    void _initCareRoleIssue_Bugs();
    void _initToolIssue(const CareToolIssueRow& row);
    void _startUIAnimation();
    void _onPatientInPlace();
    void _changeRoleToNormalState();
    void _gameDone();
    void _tellDone();
    void _dismissThisLayer();

    CareRoleIssueType m_eIssueType = kCareRoleIssueSticks;
    engine::Sprite* m_pPatient = nullptr; // children of this layer
    engine::Sprite* m_pBg = nullptr;
    CareRoleLayerDelegate* m_pDelegate = nullptr;
    NailHandler m_nailHandler;
    PaperHandler m_paperHandler;

    TargetRectMoveItem* m_pTool = nullptr; // descendants of this layer
    DRScrollView* m_pBandageStrip = nullptr;
    RectMenu* m_pBandageMenu = nullptr;
    std::vector<FadeSprite*> m_vOverlays;
    engine::Vec2 m_patientPlace;
    bool m_bTold = false;
};
