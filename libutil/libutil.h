// PointerRegistry<T>: lets a class list its live instances.
//
// Every T that derives from PointerRegistry<T> sits in ms_Pointers, sorted by
// address, from the start of its construction to the end of its destruction.
// The registry base may be any base of T (the camera has it second), so the
// derived constructor hands in its own complete-object pointer, which is what
// the destructor looks for. Two classes use it: the playback objects and the
// cameras.
#pragma once

#include <algorithm>
#include <cassert>
#include <functional>
#include <vector>

template <class T>
class PointerRegistry
{
public:
    using List = std::vector<T*>;

    explicit PointerRegistry(T* self) : m_pSelf(self)
    {
        ms_Pointers.push_back(self);
        std::sort(ms_Pointers.begin(), ms_Pointers.end(), std::less<T*>());
    }

    virtual ~PointerRegistry()
    {
        typename List::iterator it = std::find(ms_Pointers.begin(), ms_Pointers.end(), m_pSelf);
        assert(it != ms_Pointers.end());
        ms_Pointers.erase(it);
    }

    PointerRegistry(const PointerRegistry&) = delete;
    PointerRegistry& operator=(const PointerRegistry&) = delete;

    static typename List::iterator Begin() { return ms_Pointers.begin(); }
    static typename List::iterator End() { return ms_Pointers.end(); }
    static size_t Count() { return ms_Pointers.size(); }

    static List ms_Pointers;

private:
    T* m_pSelf;
};

template <class T>
typename PointerRegistry<T>::List PointerRegistry<T>::ms_Pointers;
