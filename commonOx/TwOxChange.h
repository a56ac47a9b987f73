#pragma once

// The setters of the records: a field changes, and the record becomes
// dirty, only when the new value differs from the stored one.
template <class T>
void TwOxChange(T& field, const T& value, bool& dirty)
{
    if (field != value) {
        field = value;
        dirty = true;
    }
}
