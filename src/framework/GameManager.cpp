/*
 * Runs a caller's action after a delay by moving it into a coroutine; an empty action is skipped.
 */
#include "framework/GameManager.h"

void GameManager::InvokeDelegate(std::function<void()> action, float waitSec) {
    StartCoroutine(ExecuteAction(std::move(action), waitSec));
}

engine::Routine GameManager::ExecuteAction(std::function<void()> action, float waitSec) {
    co_await engine::WaitForSeconds{waitSec};
    if (action) action();
}
