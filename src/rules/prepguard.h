#pragma once
// The two placeholder passes around a conversion, tied to a scope: the forward pass when
// the guard is made, the backward pass when it goes, also when the conversion throws, so
// the rule texts never stay with real line ends and TABs in them.

class WinMain;

class PrepListeRRGuard {
public:
    PrepListeRRGuard(WinMain& window, int finNbre, bool interactive);
    ~PrepListeRRGuard();
    PrepListeRRGuard(const PrepListeRRGuard&) = delete;
    PrepListeRRGuard& operator=(const PrepListeRRGuard&) = delete;

private:
    WinMain& window_;
    int finNbre_;
};
