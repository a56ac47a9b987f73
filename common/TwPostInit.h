#pragma once

// Work that an object can do only once ArdoUI has started. The object
// registers with TwPostInitManager; when ArdoUI's start-up has finished its
// steps the manager calls PostInit on every registered object.
class TwPostInit {
public:
    virtual ~TwPostInit() = default;
    virtual void PostInit() {}
};
