<g fill="none"><path d="M 582 112 Q 566 60 540 38"/><path d="M 628 108 Q 646 56 676 36"/></g>
    <g fill="{{stripe}}"><circle cx="538" cy="36" r="13"/><circle cx="678" cy="34" r="13"/></g>
