    <rect x="50" y="40" width="350" height="26" rx="13" fill="{{c3}}"/>
    <path d="M225 66 L225 112" fill="none" stroke-width="8"/>
    <circle cx="225" cy="284" r="168" fill="{{c1}}"/>
    <defs><pattern id="comb" width="41.57" height="72" patternUnits="userSpaceOnUse" x="3" y="6"><path d="M20.78 0.00 L41.56 12.00 L41.56 36.00 L20.78 48.00 L0.00 36.00 L0.00 12.00 Z M0.00 36.00 L20.78 48.00 L20.78 72.00 L0.00 84.00 L-20.78 72.00 L-20.78 48.00 Z M41.57 36.00 L62.35 48.00 L62.35 72.00 L41.57 84.00 L20.79 72.00 L20.79 48.00 Z M20.78 72.00 L41.56 84.00 L41.56 108.00 L20.78 120.00 L0.00 108.00 L0.00 84.00 Z" fill="none" stroke="{{c3}}" stroke-width="5"/></pattern></defs>
    <circle cx="225" cy="284" r="168" fill="url(#comb)" stroke="none"/>
    <circle cx="225" cy="284" r="168" fill="none"/>
    <path d="M150 124 Q225 88 300 124 Q290 150 225 146 Q160 150 150 124 Z" fill="{{c2}}"/>
    <rect x="170" y="356" width="110" height="18" rx="9" fill="{{c2}}"/>
    <circle cx="225" cy="320" r="36" fill="{{c4}}"/>
    <ellipse cx="140" cy="220" rx="40" ry="18" transform="rotate(-40 140 220)" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
