// The patient screen of the rescue house: one sick bee close up with one ailment and the one tool
// that treats it. When the ailment has gone the bee turns healthy, the house is told, and the
// screen slides away and removes itself.
#pragma once

#include <vector>

#include "Classes/Rescue/RescueRoleLayerDelegate.h"
#include "Classes/Tools/EyeBloodHandler.h"
#include "Classes/Tools/IceBagHandler.h"
#include "Classes/Tools/NailHandler.h"
#include "Classes/Tools/NetHandler.h"
#include "Classes/Tools/PaperHandler.h"
#include "Classes/Tools/WingHandler.h"
#include "engine/base/Geometry.h"
#include "engine/scene/Layer.h"

namespace engine {
class Sprite;
}
class FadeSprite;
class TargetRectMoveItem;

// The bee's index in the rescue house is its ailment.
enum RescueRoleIssueType : int {
    kRescueRoleIssueWater = 0,
    kRescueRoleIssueNet = 1,
    kRescueRoleIssueFaver = 2,
    kRescueRoleIssueBugs = 3,
    kRescueRoleIssueWingBroke = 4,
    kRescueRoleIssueEyeBlood = 5,
};

class RescueRoleLayer : public engine::Layer,
                        public NetHandlerDelegate,
                        public EyeBloodHandlerDelegate,
                        public IceBagHandlerDelegate,
                        public PaperHandlerDelegate,
                        public WingHandlerDelegate,
                        public NailHandlerDelegate {
public:
    static constexpr int kIssueCount = 6;
    static constexpr int kBugCount = 4;
    static constexpr int kToolZOrder = 1;
    static constexpr float kSlideDistance = 600.0f;
    static constexpr float kDismissDelay = 1.5f;
    static constexpr float kRemoveDelay = 1.2f;
    // The tool's home, a design point.
    static constexpr engine::Vec2 kToolHome{864, 416};

    // Auto-released; nullptr when the type is unknown or a picture of the ailment is missing.
    static RescueRoleLayer* createWithIssueType(RescueRoleIssueType type);
    bool init();
    bool initIssueAndToolWithType(RescueRoleIssueType type);

    void setDelegate(RescueRoleLayerDelegate* delegate) { m_pDelegate = delegate; }
    RescueRoleLayerDelegate* getDelegate() const { return m_pDelegate; }

    // Any wired handler: the ailment has gone and the tool has been sent home.
    void toolsDidWorkDone() override;
    void onEnter() override;

    RescueRoleIssueType getIssueType() const { return m_eIssueType; }
    engine::Sprite* getBackground() const { return m_pBg; }
    engine::Sprite* getPatient() const { return m_pPatient; }
    TargetRectMoveItem* getTool() const { return m_pTool; }
    // The overlays on the bee, in the order given to the handler.
    const std::vector<FadeSprite*>& getOverlays() const { return m_vOverlays; }
    // Where the patient rests once it has slid in, in this layer's space.
    const engine::Vec2& getPatientPlace() const { return m_patientPlace; }
    bool isHealed() const { return m_bHealed; }

private:
    void _initUI();
    bool _initRescueRoleIssue_Water();
    bool _initRescueRoleIssue_Net();
    bool _initRescueRoleIssue_Faver();
    bool _initRescueRoleIssue_Bugs();
    bool _initRescueRoleIssue_WingBroke();
    bool _initRescueRoleIssue_EyeBlood();
    void _startUIAnimation();
    void _onPatientInPlace();
    void _changeRoleToNormalState();
    void _dismissThisLayer();

    // The issue's overlay on the patient, or nullptr (logged) when its picture is missing.
    FadeSprite* _addOverlay(const char* file, int zOrder, const engine::Vec2& at, float scale);
    // The single overlay of the ailment and its tool; false when either cannot be made.
    bool _addSingleOverlayAndTool();
    // The tool of the ailment, touchable and placed at its home; nullptr (logged) when missing.
    TargetRectMoveItem* _addTool();
    template<typename Handler>
    bool _wireSingle(Handler& handler);

    RescueRoleIssueType m_eIssueType = kRescueRoleIssueWater;
    engine::Sprite* m_pBg = nullptr; // children of this layer
    RescueRoleLayerDelegate* m_pDelegate = nullptr;
    engine::Sprite* m_pPatient = nullptr;
    TargetRectMoveItem* m_pTool = nullptr;
    std::vector<FadeSprite*> m_vOverlays; // children of the patient
    engine::Vec2 m_patientPlace;
    bool m_bHealed = false;

    NetHandler m_netHandler;
    EyeBloodHandler m_eyeBloodHandler;
    IceBagHandler m_iceBagHandler;
    PaperHandler m_paperHandler;
    WingHandler m_wingHandler;
    NailHandler m_nailHandler;
};
