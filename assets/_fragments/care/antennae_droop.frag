<g fill="none"><path d="M 582 112 Q 560 50 520 74"/><path d="M 628 108 Q 660 44 700 78"/></g>
    <g fill="{{stripe}}"><circle cx="518" cy="78" r="13"/><circle cx="702" cy="82" r="13"/></g>
