#pragma once

// The listeners of a widget: plain pointers, not owned, each once, called
// from the last registered to the first. When a listener deletes the widget,
// the listeners after it are not called.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

template <class Listener>
class TwListenerList {
public:
    // Null or an already registered listener is ignored.
    void Add(Listener* listener)
    {
        if (listener != nullptr && std::find(fListeners.begin(), fListeners.end(), listener) == fListeners.end())
            fListeners.push_back(listener);
    }
    void Remove(Listener* listener)
    {
        fListeners.erase(std::remove(fListeners.begin(), fListeners.end(), listener), fListeners.end());
    }

    // `call` for each listener, newest first, while `widget` (when given)
    // still exists.
    template <class Function>
    void Call(juce::Component* widget, Function call) const
    {
        const juce::Component::SafePointer<juce::Component> alive(widget);
        const std::vector<Listener*> listeners = fListeners;
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
            if (widget != nullptr && alive == nullptr)
                return;
            call(**it);
        }
    }

private:
    std::vector<Listener*> fListeners;
};
