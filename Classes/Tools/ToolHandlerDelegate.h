// What a patient layer hears from a tool handler: the tool was let go over its target, and the
// whole treatment step is done. Each handler kind has its own interface of this shape.
#pragma once

class ToolHandlerDelegate {
public:
    virtual ~ToolHandlerDelegate() = default;
    // The child released the tool with its working area over a target.
    virtual void toolsDidStartWork() {}
    // Every target has faded and the tool has been sent home; told once.
    virtual void toolsDidWorkDone() {}
};

class NailHandlerDelegate : public ToolHandlerDelegate {};
class PaperHandlerDelegate : public ToolHandlerDelegate {};
class NetHandlerDelegate : public ToolHandlerDelegate {};
class WingHandlerDelegate : public ToolHandlerDelegate {};
class EyeBloodHandlerDelegate : public ToolHandlerDelegate {};
class IceBagHandlerDelegate : public ToolHandlerDelegate {};
