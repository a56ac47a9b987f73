#pragma once

class TwSerializer;

// A record that can be stored in the program's binary encoding: it writes
// its fields in a fixed order (beginning with its own version number where it
// has one) and reads them back in the same order. Both stop at the first
// failed operation of the serialiser and answer false.
class TwSerializable {
public:
    virtual bool Write(TwSerializer& serializer) = 0;
    virtual bool Read(TwSerializer& serializer) = 0;
    virtual ~TwSerializable() = default;
};
