#pragma once
// A keyboard axis that moves as a thumb moves a stick: held keys drive it towards their end at
// a set rate instead of jumping there, and it eases back to centre when they are let go.
// Advanced once a frame by the frame's time; it reads no clock of its own.
namespace bc {

struct KeyAxisRates {
    float rise;    // units a second towards the end of the key held alone
    float settle;  // units a second back to centre, with no key or both keys held
    bool snap;     // the other key taking over starts the axis from centre, not from where it stood
};

// The one table of every keyboard axis: full throw in 0.25 s, back to centre in 0.25 s.
inline constexpr KeyAxisRates kKeyAxisRates{4.0f, 4.0f, true};

class KeyAxis {
public:
    explicit KeyAxis(KeyAxisRates rates = kKeyAxisRates) : rates_(rates) {}

    // `negative` and `positive`: whether the keys of each end are held this frame.
    void advance(bool negative, bool positive, float dt);
    float value() const { return value_; }

private:
    KeyAxisRates rates_;
    float value_ = 0;
};

}  // namespace bc
