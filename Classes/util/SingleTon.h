// One process-wide instance of T, made on first use and never destroyed: the game's hubs live
// until the process ends. T makes its constructor private and befriends SingleTon<T>.
#pragma once

template<typename T>
class SingleTon {
public:
    static T* getInstance()
    {
        static T* s_instance = new T();
        return s_instance;
    }

protected:
    SingleTon() = default;
    ~SingleTon() = default;
};
